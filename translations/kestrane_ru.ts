<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>BoreholeCommands</name>
    <message>
        <source>Set boreholes width,%</source>
        <translation>Ширина скважин,%</translation>
    </message>
</context>
<context>
    <name>BoundaryMode</name>
    <message>
        <source>Enable/Disable apriori boundaries mode.</source>
        <translation>Включить/выключить режим априорных границ.</translation>
    </message>
    <message>
        <source>Add new boundary.
Use left mouse button to add boundary node.
Right button to close boundary.</source>
        <translation>Добавить новую границу.
Левая кнопка мыши добавляет узел границы.
Правая кнопка завершает границу.</translation>
    </message>
    <message>
        <source>Remove all  boundaries</source>
        <translation>Удалить все границы</translation>
    </message>
    <message>
        <source>Save boundaries to file</source>
        <translation>Сохранить границы в файл</translation>
    </message>
    <message>
        <source>Load boundaries from file</source>
        <translation>Загрузить границы из файла</translation>
    </message>
    <message>
        <source>Boundaries</source>
        <translation>Границы</translation>
    </message>
    <message>
        <source>Boundary files (*.bnd)</source>
        <translation>Файлы границ (*.bnd)</translation>
    </message>
    <message>
        <source>Use this boundary?</source>
        <translation>Использовать эту границу?</translation>
    </message>
</context>
<context>
    <name>DataImport</name>
    <message>
        <source>No temporary folder for the imported data: %1</source>
        <translation>Нет временной папки для импортируемых данных: %1</translation>
    </message>
    <message>
        <source>Add data to existing project?</source>
        <translation>Добавить данные в существующий проект?</translation>
    </message>
    <message>
        <source>Import data (*.dat *.mod2d *.lay)</source>
        <translation>Импорт данных (*.dat *.mod2d *.lay)</translation>
    </message>
</context>
<context>
    <name>ElementToolbox</name>
    <message>
        <source>Element&apos;s toolbox</source>
        <translation>Панель элементов</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Add new element. Right click for element&apos;s choice. </source>
        <translation>Добавить новый элемент. Правый щелчок — выбор типа элемента. </translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Edit element&apos;s geometry</source>
        <translation>Изменить геометрию элемента</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>No actions applied</source>
        <translation>Без действий</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Remove active element</source>
        <translation>Удалить активный элемент</translation>
    </message>
    <message>
        <source>Remove all</source>
        <translation>Удалить все</translation>
    </message>
    <message>
        <source>Remove all elements</source>
        <translation>Удалить все элементы</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Скрыть</translation>
    </message>
    <message>
        <source>Show or hide elements</source>
        <translation>Показать или скрыть элементы</translation>
    </message>
    <message>
        <source>Element&apos;s list</source>
        <translation>Список элементов</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Линия</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Заливка</translation>
    </message>
    <message>
        <source>Polygon</source>
        <translation>Полигон</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Формат</translation>
    </message>
    <message>
        <source>Input text</source>
        <translation>Введите текст</translation>
    </message>
</context>
<context>
    <name>GeologicalEditor</name>
    <message>
        <source>Add polygon</source>
        <translation>Добавить полигон</translation>
    </message>
    <message>
        <source>Add sub-polygon to other</source>
        <translation>Добавить подполигон к другому</translation>
    </message>
    <message>
        <source>Divide polygon</source>
        <translation>Разделить полигон</translation>
    </message>
    <message>
        <source>Couple nodes</source>
        <translation>Связать узлы</translation>
    </message>
    <message>
        <source>Delete node</source>
        <translation>Удалить узел</translation>
    </message>
    <message>
        <source>Move node</source>
        <translation>Переместить узел</translation>
    </message>
    <message>
        <source>UnCouple nodes</source>
        <translation>Разъединить узлы</translation>
    </message>
    <message>
        <source>Add node</source>
        <translation>Добавить узел</translation>
    </message>
    <message>
        <source>Delete sub-polygon</source>
        <translation>Удалить подполигон</translation>
    </message>
    <message>
        <source>Uncouple sub-polygon from polygon</source>
        <translation>Отделить подполигон от полигона</translation>
    </message>
    <message>
        <source>Move polygon</source>
        <translation>Переместить полигон</translation>
    </message>
    <message>
        <source>Move sub-polygon</source>
        <translation>Переместить подполигон</translation>
    </message>
    <message>
        <source>Add line</source>
        <translation>Добавить линию</translation>
    </message>
    <message>
        <source>Delete line</source>
        <translation>Удалить линию</translation>
    </message>
    <message>
        <source>Create polygon from two lines</source>
        <translation>Создать полигон по двум линиям</translation>
    </message>
    <message>
        <source>Move line</source>
        <translation>Переместить линию</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Open, import, save and print data and projects; the interface language; leaving the program.</source>
        <translation>Открытие, импорт, сохранение и печать данных и проектов; язык интерфейса; выход из программы.</translation>
    </message>
    <message>
        <source>Create synthetic survey</source>
        <translation>Создать синтетическую съёмку</translation>
    </message>
    <message>
        <source>Create a synthetic survey: stations along lines without observations, to compute the field of a model.</source>
        <translation>Создать синтетическую съёмку: пункты вдоль профилей без наблюдений, чтобы рассчитать поле модели.</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>Open a gravity/magnetic data file (.gm, .xyz).</source>
        <translation>Открыть файл грави-/магнитных данных (.gm, .xyz).</translation>
    </message>
    <message>
        <source>Import data from text/excel</source>
        <translation>Импорт данных из текста/Excel</translation>
    </message>
    <message>
        <source>Import observed data from a text table or a spreadsheet, choosing its columns.</source>
        <translation>Импортировать наблюдённые данные из текстовой таблицы или электронной таблицы с выбором столбцов.</translation>
    </message>
    <message>
        <source>Add to project</source>
        <translation>Добавить в проект</translation>
    </message>
    <message>
        <source>Add the lines of another data file or project to the open project.</source>
        <translation>Добавить профили другого файла данных или проекта в открытый проект.</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Сохранить файл</translation>
    </message>
    <message>
        <source>Save the project with its lines, models and settings (.gmp, or .zgmp compressed).</source>
        <translation>Сохранить проект с профилями, моделями и настройками (.gmp или сжатый .zgmp).</translation>
    </message>
    <message>
        <source>Print preview</source>
        <translation>Предварительный просмотр</translation>
    </message>
    <message>
        <source>Preview and print the data graph and the model section.</source>
        <translation>Просмотр и печать графика данных и разреза модели.</translation>
    </message>
    <message>
        <source>Edit file</source>
        <translation>Редактировать файл</translation>
    </message>
    <message>
        <source>Open the data file read last in a text editor.</source>
        <translation>Открыть последний прочитанный файл данных в текстовом редакторе.</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Недавние</translation>
    </message>
    <message>
        <source>The files opened last.</source>
        <translation>Последние открытые файлы.</translation>
    </message>
    <message>
        <source>Русский</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>Russian interface texts from the next start.</source>
        <translation>Русский язык интерфейса со следующего запуска.</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>English interface texts from the next start.</source>
        <translation>Английский язык интерфейса со следующего запуска.</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Close the program; a changed project is offered for saving first.</source>
        <translation>Закрыть программу; изменённый проект сначала предлагается сохранить.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Опции</translation>
    </message>
    <message>
        <source>The mesh, the inversion, the model section, topography, boreholes, model files and exports, soundings.</source>
        <translation>Сетка, инверсия, разрез модели, рельеф, скважины, файлы моделей и экспорт, зондирования.</translation>
    </message>
    <message>
        <source>Mesh constructor</source>
        <translation>Конструктор сетки</translation>
    </message>
    <message>
        <source>Project information</source>
        <translation>Информация о проекте</translation>
    </message>
    <message>
        <source>Notes about the project, kept in the project file.</source>
        <translation>Заметки о проекте, хранящиеся в файле проекта.</translation>
    </message>
    <message>
        <source>Line&apos;s observation settings</source>
        <translation>Параметры наблюдений профиля</translation>
    </message>
    <message>
        <source>Inclination, declination, incident field, profile azimuth, gravity level and the other settings of the active line&apos;s observations.</source>
        <translation>Наклонение, склонение, нормальное поле, азимут профиля, уровень гравитационного поля и другие параметры наблюдений активного профиля.</translation>
    </message>
    <message>
        <source>Set survey lines</source>
        <translation>Задать профили</translation>
    </message>
    <message>
        <source>Lay out the survey lines on a plan of the stations.</source>
        <translation>Разметить профили на плане пунктов наблюдений.</translation>
    </message>
    <message>
        <source>Program setup</source>
        <translation>Настройки программы</translation>
    </message>
    <message>
        <source>Inversion style, stop criteria, parameter limits and other settings of the program.</source>
        <translation>Способ инверсии, критерии остановки, пределы параметров и другие настройки программы.</translation>
    </message>
    <message>
        <source>Data editor</source>
        <translation>Редактор данных</translation>
    </message>
    <message>
        <source>Edit the observed data in a table.</source>
        <translation>Редактировать наблюдённые данные в таблице.</translation>
    </message>
    <message>
        <source>Modules</source>
        <translation>Модули</translation>
    </message>
    <message>
        <source>Further tools: downward continuation, 3D fence diagram, map of the lines, geological editor, element toolbox.</source>
        <translation>Дополнительные средства: пересчёт вниз, трёхмерная панельная диаграмма, карта профилей, геологический редактор, панель элементов.</translation>
    </message>
    <message>
        <source>Downward continuation</source>
        <translation>Пересчёт вниз</translation>
    </message>
    <message>
        <source>Continue the observed field downwards into the model section.</source>
        <translation>Пересчитать наблюдённое поле вниз, в разрез модели.</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Стандартный</translation>
    </message>
    <message>
        <source>Downward continuation, standard variant.</source>
        <translation>Пересчёт вниз, стандартный вариант.</translation>
    </message>
    <message>
        <source>Normed</source>
        <translation>Нормированный</translation>
    </message>
    <message>
        <source>Downward continuation, normed variant.</source>
        <translation>Пересчёт вниз, нормированный вариант.</translation>
    </message>
    <message>
        <source>3D fence diagram</source>
        <translation>Трёхмерная панельная диаграмма</translation>
    </message>
    <message>
        <source>The models of all lines as a 3D fence diagram.</source>
        <translation>Модели всех профилей в виде трёхмерной панельной диаграммы.</translation>
    </message>
    <message>
        <source>Graphics map</source>
        <translation>Карта графиков</translation>
    </message>
    <message>
        <source>Plan map of all survey lines with their profile graphs.</source>
        <translation>Карта всех профилей с их графиками.</translation>
    </message>
    <message>
        <source>Geological editor</source>
        <translation>Геологический редактор</translation>
    </message>
    <message>
        <source>Draw geological boundaries over a section picture; they serve as a priori boundaries.</source>
        <translation>Рисовать геологические границы поверх изображения разреза; они служат априорными границами.</translation>
    </message>
    <message>
        <source>Elements toolbox</source>
        <translation>Панель элементов</translation>
    </message>
    <message>
        <source>Annotations on the section: polygons, lines and texts.</source>
        <translation>Пометки на разрезе: многоугольники, линии и надписи.</translation>
    </message>
    <message>
        <source>Inversion</source>
        <translation>Инверсия</translation>
    </message>
    <message>
        <source>Options of the mesh inversion.</source>
        <translation>Параметры сеточной инверсии.</translation>
    </message>
    <message>
        <source>Set boundaries</source>
        <translation>Задать границы</translation>
    </message>
    <message>
        <source>Draw a priori boundaries on the section with the mouse; the inversion does not smooth across them.</source>
        <translation>Нарисовать мышью априорные границы на разрезе; инверсия не сглаживает через них.</translation>
    </message>
    <message>
        <source>View iterations</source>
        <translation>Просмотр итераций</translation>
    </message>
    <message>
        <source>The models of the last inversion, iteration by iteration.</source>
        <translation>Модели последней инверсии по итерациям.</translation>
    </message>
    <message>
        <source>Display process</source>
        <translation>Показывать процесс</translation>
    </message>
    <message>
        <source>Draw the inversion progress plot during the smoothing-factor search and the iterations.</source>
        <translation>Рисовать график хода инверсии во время подбора коэффициента сглаживания и итераций.</translation>
    </message>
    <message>
        <source>Smoothness</source>
        <translation>Гладкость</translation>
    </message>
    <message>
        <source>Reference model, norm and filter of the smoothness term of the inversion.</source>
        <translation>Опорная модель, норма и фильтр члена гладкости инверсии.</translation>
    </message>
    <message>
        <source>Focused filter</source>
        <translation>Фокусирующий фильтр</translation>
    </message>
    <message>
        <source>The model that weights the focusing.</source>
        <translation>Модель, задающая веса фокусировки.</translation>
    </message>
    <message>
        <source>Own</source>
        <translation>Своя</translation>
    </message>
    <message>
        <source>Focusing weighted by the inverted model itself.</source>
        <translation>Веса фокусировки по самой подбираемой модели.</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Другая</translation>
    </message>
    <message>
        <source>Focusing weighted by the model of the other method.</source>
        <translation>Веса фокусировки по модели другого метода.</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Загрузить</translation>
    </message>
    <message>
        <source>Focusing weighted by a model loaded from a file.</source>
        <translation>Веса фокусировки по модели, загруженной из файла.</translation>
    </message>
    <message>
        <source>Median</source>
        <translation>Медиана</translation>
    </message>
    <message>
        <source>Smoothness relative to a model of the median cell value.</source>
        <translation>Гладкость относительно модели с медианным значением ячеек.</translation>
    </message>
    <message>
        <source>&quot;0&quot;</source>
        <translation>&quot;0&quot;</translation>
    </message>
    <message>
        <source>Smoothness relative to a zero model.</source>
        <translation>Гладкость относительно нулевой модели.</translation>
    </message>
    <message>
        <source>Start model</source>
        <translation>Стартовая модель</translation>
    </message>
    <message>
        <source>Smoothness relative to the start model of the inversion.</source>
        <translation>Гладкость относительно стартовой модели инверсии.</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Предыдущая</translation>
    </message>
    <message>
        <source>Smoothness relative to the model of the previous iteration.</source>
        <translation>Гладкость относительно модели предыдущей итерации.</translation>
    </message>
    <message>
        <source>Norm</source>
        <translation>Норма</translation>
    </message>
    <message>
        <source>Norm of the smoothness term.</source>
        <translation>Норма члена гладкости.</translation>
    </message>
    <message>
        <source>L0</source>
        <translation>L0</translation>
    </message>
    <message>
        <source>L0 norm: compact bodies with sharp edges.</source>
        <translation>Норма L0: компактные тела с резкими границами.</translation>
    </message>
    <message>
        <source>L1</source>
        <translation>L1</translation>
    </message>
    <message>
        <source>L1 norm: blocky models.</source>
        <translation>Норма L1: блочные модели.</translation>
    </message>
    <message>
        <source>L2</source>
        <translation>L2</translation>
    </message>
    <message>
        <source>L2 norm: smooth models.</source>
        <translation>Норма L2: гладкие модели.</translation>
    </message>
    <message>
        <source>Diagonal filter</source>
        <translation>Диагональный фильтр</translation>
    </message>
    <message>
        <source>The smoothness term also ties each cell to its diagonal neighbours.</source>
        <translation>Член гладкости связывает каждую ячейку и с её соседями по диагонали.</translation>
    </message>
    <message>
        <source>Robust</source>
        <translation>Робастный</translation>
    </message>
    <message>
        <source>Robust smoothness term: large jumps between cells cost less.</source>
        <translation>Робастный член гладкости: большие скачки между ячейками штрафуются слабее.</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Разрешение</translation>
    </message>
    <message>
        <source>Depth weighting of the sensitivities: the larger the factor, the deeper the model bodies.</source>
        <translation>Глубинное взвешивание чувствительностей: чем больше множитель, тем глубже тела модели.</translation>
    </message>
    <message>
        <source>Native</source>
        <translation>Исходное</translation>
    </message>
    <message>
        <source>No depth weighting.</source>
        <translation>Без глубинного взвешивания.</translation>
    </message>
    <message>
        <source>x 1</source>
        <translation>x 1</translation>
    </message>
    <message>
        <source>Weak depth weighting.</source>
        <translation>Слабое глубинное взвешивание.</translation>
    </message>
    <message>
        <source>x 2</source>
        <translation>x 2</translation>
    </message>
    <message>
        <source>Moderate depth weighting.</source>
        <translation>Умеренное глубинное взвешивание.</translation>
    </message>
    <message>
        <source>x 4</source>
        <translation>x 4</translation>
    </message>
    <message>
        <source>Strong depth weighting.</source>
        <translation>Сильное глубинное взвешивание.</translation>
    </message>
    <message>
        <source>x 8</source>
        <translation>x 8</translation>
    </message>
    <message>
        <source>Strongest depth weighting.</source>
        <translation>Самое сильное глубинное взвешивание.</translation>
    </message>
    <message>
        <source>PseudoLog norm</source>
        <translation>Псевдологарифмическая норма</translation>
    </message>
    <message>
        <source>Pseudo-logarithmic parameters: the model stays within the limits of its cells.</source>
        <translation>Псевдологарифмические параметры: модель остаётся в пределах, заданных для её ячеек.</translation>
    </message>
    <message>
        <source>Cross-gradient</source>
        <translation>Перекрёстный градиент</translation>
    </message>
    <message>
        <source>Joint inversion coupled to the other potential field&apos;s model or to seismic data.</source>
        <translation>Совместная инверсия, связанная с моделью другого потенциального поля или с сейсмическими данными.</translation>
    </message>
    <message>
        <source>Pushing factor</source>
        <translation>Коэффициент связи</translation>
    </message>
    <message>
        <source>Weight of the coupling term.</source>
        <translation>Вес члена связи.</translation>
    </message>
    <message>
        <source>Off-layers num</source>
        <translation>Число исключённых слоёв</translation>
    </message>
    <message>
        <source>Number of top mesh rows left out of the coupling.</source>
        <translation>Число верхних рядов сетки, не участвующих в связи.</translation>
    </message>
    <message>
        <source>MinMax range</source>
        <translation>Диапазон MinMax</translation>
    </message>
    <message>
        <source>Value range of the partner model.</source>
        <translation>Диапазон значений связанной модели.</translation>
    </message>
    <message>
        <source>CC criteria</source>
        <translation>Критерий корреляции</translation>
    </message>
    <message>
        <source>Couple the models by their correlation instead of their cross-gradients.</source>
        <translation>Связывать модели по их корреляции вместо перекрёстных градиентов.</translation>
    </message>
    <message>
        <source>Invert</source>
        <translation>Инвертировать</translation>
    </message>
    <message>
        <source>Invert both potential fields jointly.</source>
        <translation>Инвертировать оба потенциальных поля совместно.</translation>
    </message>
    <message>
        <source>Seismic data</source>
        <translation>Сейсмические данные</translation>
    </message>
    <message>
        <source>Couple the model to the seismic refraction data.</source>
        <translation>Связать модель с данными сейсморазведки МПВ.</translation>
    </message>
    <message>
        <source>BG image</source>
        <translation>Фоновое изображение</translation>
    </message>
    <message>
        <source>Couple the model to the background picture of the section.</source>
        <translation>Связать модель с фоновым изображением разреза.</translation>
    </message>
    <message>
        <source>Lim based inv</source>
        <translation>Инверсия по пределам</translation>
    </message>
    <message>
        <source>Limit-based inversion: the cell limits bound the parameters.</source>
        <translation>Инверсия по пределам: пределы ячеек ограничивают параметры.</translation>
    </message>
    <message>
        <source>With derivatives</source>
        <translation>С производными</translation>
    </message>
    <message>
        <source>Fit the field derivatives as well, as extra data.</source>
        <translation>Подбирать также производные поля как дополнительные данные.</translation>
    </message>
    <message>
        <source>Layered term</source>
        <translation>Слоистый член</translation>
    </message>
    <message>
        <source>Extra layered term: favours horizontally layered models.</source>
        <translation>Дополнительный слоистый член: предпочтение горизонтально-слоистым моделям.</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Модель</translation>
    </message>
    <message>
        <source>How the model section is shown.</source>
        <translation>Как показывается разрез модели.</translation>
    </message>
    <message>
        <source>Block-section</source>
        <translation>Блоковый разрез</translation>
    </message>
    <message>
        <source>The model as blocks, one colour per cell.</source>
        <translation>Модель в виде блоков, один цвет на ячейку.</translation>
    </message>
    <message>
        <source>Smooth-section</source>
        <translation>Гладкий разрез</translation>
    </message>
    <message>
        <source>The model smoothly interpolated between cells.</source>
        <translation>Модель, плавно интерполированная между ячейками.</translation>
    </message>
    <message>
        <source>Contour-section</source>
        <translation>Изолинейный разрез</translation>
    </message>
    <message>
        <source>The model as contours.</source>
        <translation>Модель в виде изолиний.</translation>
    </message>
    <message>
        <source>Infinite borders</source>
        <translation>Бесконечные края</translation>
    </message>
    <message>
        <source>The outer cells reach to infinity; sets their horizontal distance.</source>
        <translation>Крайние ячейки продолжаются до бесконечности; задаёт их горизонтальную протяжённость.</translation>
    </message>
    <message>
        <source>X:Z=1:1 scale</source>
        <translation>Масштаб X:Z=1:1</translation>
    </message>
    <message>
        <source>Equal scales along X and Z on the model section.</source>
        <translation>Одинаковые масштабы по X и Z на разрезе модели.</translation>
    </message>
    <message>
        <source>Synchronized zoom</source>
        <translation>Синхронное увеличение</translation>
    </message>
    <message>
        <source>Zoom and scroll the data graph and the model section together.</source>
        <translation>Увеличивать и прокручивать график данных и разрез модели вместе.</translation>
    </message>
    <message>
        <source>Extend bottom</source>
        <translation>Продлить низ</translation>
    </message>
    <message>
        <source>The bottom row of cells reaches down to infinity.</source>
        <translation>Нижний ряд ячеек продолжается вниз до бесконечности.</translation>
    </message>
    <message>
        <source>Show modeler tools</source>
        <translation>Показать инструменты моделирования</translation>
    </message>
    <message>
        <source>The tool window of the mesh editor.</source>
        <translation>Окно инструментов редактора сетки.</translation>
    </message>
    <message>
        <source>Set 1D model </source>
        <translation>Задать 1D модель </translation>
    </message>
    <message>
        <source>A start model from layers, with constraints.</source>
        <translation>Стартовая модель из слоёв, с ограничениями.</translation>
    </message>
    <message>
        <source>Topography</source>
        <translation>Рельеф</translation>
    </message>
    <message>
        <source>The relief of the active line.</source>
        <translation>Рельеф активного профиля.</translation>
    </message>
    <message>
        <source>Topo coefficient</source>
        <translation>Коэффициент рельефа</translation>
    </message>
    <message>
        <source>How far down the mesh follows the relief.</source>
        <translation>Насколько глубоко сетка повторяет рельеф.</translation>
    </message>
    <message>
        <source>Import topography</source>
        <translation>Импорт рельефа</translation>
    </message>
    <message>
        <source>Import the relief of the line from a file.</source>
        <translation>Импортировать рельеф профиля из файла.</translation>
    </message>
    <message>
        <source>Remove topography</source>
        <translation>Убрать рельеф</translation>
    </message>
    <message>
        <source>Flatten the relief; it can be restored.</source>
        <translation>Сделать рельеф плоским; его можно восстановить.</translation>
    </message>
    <message>
        <source>Restore topography</source>
        <translation>Восстановить рельеф</translation>
    </message>
    <message>
        <source>Restore the removed relief.</source>
        <translation>Восстановить убранный рельеф.</translation>
    </message>
    <message>
        <source>Edit topography</source>
        <translation>Редактировать рельеф</translation>
    </message>
    <message>
        <source>Edit the relief in a table.</source>
        <translation>Редактировать рельеф в таблице.</translation>
    </message>
    <message>
        <source>Denoise topography</source>
        <translation>Подавить шум рельефа</translation>
    </message>
    <message>
        <source>Remove noise from the relief.</source>
        <translation>Убрать шум из рельефа.</translation>
    </message>
    <message>
        <source>Smooth topography</source>
        <translation>Сгладить рельеф</translation>
    </message>
    <message>
        <source>Smooth the relief.</source>
        <translation>Сгладить рельеф.</translation>
    </message>
    <message>
        <source>Set by mouse</source>
        <translation>Задать мышью</translation>
    </message>
    <message>
        <source>Draw the relief on the section with the mouse.</source>
        <translation>Нарисовать рельеф на разрезе мышью.</translation>
    </message>
    <message>
        <source>Import 3D topography</source>
        <translation>Импорт 3D рельефа</translation>
    </message>
    <message>
        <source>Import a relief grid; every line takes its relief from it.</source>
        <translation>Импортировать сеть рельефа; каждый профиль берёт рельеф из неё.</translation>
    </message>
    <message>
        <source>Bing topography</source>
        <translation>Рельеф Bing</translation>
    </message>
    <message>
        <source>Elevations of the stations from the online map service.</source>
        <translation>Высоты пунктов из онлайн-картографического сервиса.</translation>
    </message>
    <message>
        <source>Splined intermediate</source>
        <translation>Сплайн между пунктами</translation>
    </message>
    <message>
        <source>Spline interpolation of the relief between stations.</source>
        <translation>Сплайн-интерполяция рельефа между пунктами.</translation>
    </message>
    <message>
        <source>Absolute coordinates</source>
        <translation>Абсолютные координаты</translation>
    </message>
    <message>
        <source>Depths shown as absolute elevations.</source>
        <translation>Глубины показываются как абсолютные отметки.</translation>
    </message>
    <message>
        <source>Extended nodes</source>
        <translation>Продлённые узлы</translation>
    </message>
    <message>
        <source>Boreholes</source>
        <translation>Скважины</translation>
    </message>
    <message>
        <source>Boreholes with logging curves and lithological columns.</source>
        <translation>Скважины с каротажными кривыми и литологическими колонками.</translation>
    </message>
    <message>
        <source>Create/Edit borehole data</source>
        <translation>Создать/изменить данные скважин</translation>
    </message>
    <message>
        <source>Create or edit boreholes.</source>
        <translation>Создать или изменить скважины.</translation>
    </message>
    <message>
        <source>Load borehole data</source>
        <translation>Загрузить данные скважин</translation>
    </message>
    <message>
        <source>Load boreholes from a file.</source>
        <translation>Загрузить скважины из файла.</translation>
    </message>
    <message>
        <source>Remove borehole data</source>
        <translation>Удалить данные скважин</translation>
    </message>
    <message>
        <source>Remove the boreholes from the project.</source>
        <translation>Удалить скважины из проекта.</translation>
    </message>
    <message>
        <source>Set column&apos;s width</source>
        <translation>Ширина колонок</translation>
    </message>
    <message>
        <source>Width of the borehole columns on the sections.</source>
        <translation>Ширина колонок скважин на разрезах.</translation>
    </message>
    <message>
        <source>Import/Export</source>
        <translation>Импорт/экспорт</translation>
    </message>
    <message>
        <source>Model and data files, background pictures and exports.</source>
        <translation>Файлы моделей и данных, фоновые изображения и экспорт.</translation>
    </message>
    <message>
        <source>Import model/data</source>
        <translation>Импорт модели/данных</translation>
    </message>
    <message>
        <source>Import a model or a data section to show beside the model.</source>
        <translation>Импортировать модель или разрез данных для показа рядом с моделью.</translation>
    </message>
    <message>
        <source>Remove model/data</source>
        <translation>Удалить модель/данные</translation>
    </message>
    <message>
        <source>Remove the imported models and data.</source>
        <translation>Удалить импортированные модели и данные.</translation>
    </message>
    <message>
        <source>Model parts</source>
        <translation>Части модели</translation>
    </message>
    <message>
        <source>Cell selections and 1D logs of the model.</source>
        <translation>Выделения ячеек и одномерные колонки модели.</translation>
    </message>
    <message>
        <source>Load selection</source>
        <translation>Загрузить выделение</translation>
    </message>
    <message>
        <source>Load a cell selection from a file.</source>
        <translation>Загрузить выделение ячеек из файла.</translation>
    </message>
    <message>
        <source>Save selection</source>
        <translation>Сохранить выделение</translation>
    </message>
    <message>
        <source>Save the cell selection to a file.</source>
        <translation>Сохранить выделение ячеек в файл.</translation>
    </message>
    <message>
        <source>Load 1D log</source>
        <translation>Загрузить 1D колонку</translation>
    </message>
    <message>
        <source>Load a 1D log into the model.</source>
        <translation>Загрузить одномерную колонку в модель.</translation>
    </message>
    <message>
        <source>Extract 1D log</source>
        <translation>Извлечь 1D колонку</translation>
    </message>
    <message>
        <source>Extract a vertical 1D log of the model.</source>
        <translation>Извлечь вертикальную одномерную колонку модели.</translation>
    </message>
    <message>
        <source>Save MOD1D/2D file</source>
        <translation>Сохранить файл MOD1D/2D</translation>
    </message>
    <message>
        <source>Save the model as a MOD1D/MOD2D text file.</source>
        <translation>Сохранить модель в текстовый файл MOD1D/MOD2D.</translation>
    </message>
    <message>
        <source>Load MOD1D/2D file</source>
        <translation>Загрузить файл MOD1D/2D</translation>
    </message>
    <message>
        <source>Load a model from a MOD1D/MOD2D text file.</source>
        <translation>Загрузить модель из текстового файла MOD1D/MOD2D.</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Фон</translation>
    </message>
    <message>
        <source>The background picture of the model section.</source>
        <translation>Фоновое изображение разреза модели.</translation>
    </message>
    <message>
        <source>Load background image</source>
        <translation>Загрузить фоновое изображение</translation>
    </message>
    <message>
        <source>Load a picture, a SEG-Y file or a section file as the background of the section.</source>
        <translation>Загрузить изображение, файл SEG-Y или файл разреза как фон разреза.</translation>
    </message>
    <message>
        <source>Remove background image</source>
        <translation>Удалить фоновое изображение</translation>
    </message>
    <message>
        <source>Remove the background picture.</source>
        <translation>Удалить фоновое изображение.</translation>
    </message>
    <message>
        <source>Show background image</source>
        <translation>Показать фоновое изображение</translation>
    </message>
    <message>
        <source>Show or hide the background picture.</source>
        <translation>Показать или скрыть фоновое изображение.</translation>
    </message>
    <message>
        <source>Change sizes</source>
        <translation>Изменить размеры</translation>
    </message>
    <message>
        <source>Change the position and the size of the background picture.</source>
        <translation>Изменить положение и размер фонового изображения.</translation>
    </message>
    <message>
        <source>Create shaded map</source>
        <translation>Создать теневую карту</translation>
    </message>
    <message>
        <source>Export to Excel</source>
        <translation>Экспорт в Excel</translation>
    </message>
    <message>
        <source>The model as a spreadsheet.</source>
        <translation>Модель в виде электронной таблицы.</translation>
    </message>
    <message>
        <source>Export model to DXF</source>
        <translation>Экспорт модели в DXF</translation>
    </message>
    <message>
        <source>The model as a DXF drawing.</source>
        <translation>Модель в виде чертежа DXF.</translation>
    </message>
    <message>
        <source>Export model to geosoft</source>
        <translation>Экспорт модели в Geosoft</translation>
    </message>
    <message>
        <source>The model as a Geosoft table.</source>
        <translation>Модель в виде таблицы Geosoft.</translation>
    </message>
    <message>
        <source>Export model to SEG-Y</source>
        <translation>Экспорт модели в SEG-Y</translation>
    </message>
    <message>
        <source>Draw model in Surfer</source>
        <translation>Нарисовать модель в Surfer</translation>
    </message>
    <message>
        <source>Extra</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>More model tools and display settings.</source>
        <translation>Дополнительные средства работы с моделью и настройки отображения.</translation>
    </message>
    <message>
        <source>Model smooth/raster</source>
        <translation>Сглаживание/растр модели</translation>
    </message>
    <message>
        <source>Smooth the model cells or merge them into a coarser raster.</source>
        <translation>Сгладить ячейки модели или объединить их в более крупный растр.</translation>
    </message>
    <message>
        <source>Gravity&amp;&amp;Magnetic sections</source>
        <translation>Гравитационный и магнитный разрезы</translation>
    </message>
    <message>
        <source>Smooth contours</source>
        <translation>Сглаженные изолинии</translation>
    </message>
    <message>
        <source>Contours from smoothed node values; the caption shows the number of passes.</source>
        <translation>Изолинии по сглаженным значениям в узлах; в названии указано число проходов.</translation>
    </message>
    <message>
        <source>Bitmap output settings</source>
        <translation>Параметры вывода изображений</translation>
    </message>
    <message>
        <source>Size and resolution of exported pictures.</source>
        <translation>Размер и разрешение экспортируемых изображений.</translation>
    </message>
    <message>
        <source>Gradients multiplier</source>
        <translation>Множитель градиентов</translation>
    </message>
    <message>
        <source>Factor applied to the gradient components on the data graph.</source>
        <translation>Множитель для градиентных компонент на графике данных.</translation>
    </message>
    <message>
        <source>Model histogram</source>
        <translation>Гистограмма модели</translation>
    </message>
    <message>
        <source>Histogram of the model values against the colour scale.</source>
        <translation>Гистограмма значений модели на фоне цветовой шкалы.</translation>
    </message>
    <message>
        <source>Set user isolines</source>
        <translation>Задать изолинии</translation>
    </message>
    <message>
        <source>Isoline levels of the contour section.</source>
        <translation>Уровни изолиний изолинейного разреза.</translation>
    </message>
    <message>
        <source>Seismic refraction first arrivals of the line.</source>
        <translation>Первые вступления сейсморазведки МПВ по профилю.</translation>
    </message>
    <message>
        <source>Load SRT data</source>
        <translation>Загрузить данные МПВ</translation>
    </message>
    <message>
        <source>Load seismic refraction first arrivals.</source>
        <translation>Загрузить первые вступления сейсморазведки МПВ.</translation>
    </message>
    <message>
        <source>Show SRT plot</source>
        <translation>Показать график МПВ</translation>
    </message>
    <message>
        <source>The travel-time plot.</source>
        <translation>График годографов.</translation>
    </message>
    <message>
        <source>Invert SRT data</source>
        <translation>Инвертировать данные МПВ</translation>
    </message>
    <message>
        <source>Set weight of SRT</source>
        <translation>Вес данных МПВ</translation>
    </message>
    <message>
        <source>Weight of the seismic data in the joint inversion.</source>
        <translation>Вес сейсмических данных в совместной инверсии.</translation>
    </message>
    <message>
        <source>TDEM data</source>
        <translation>Данные ЗСБ</translation>
    </message>
    <message>
        <source>Time-domain electromagnetic soundings of the line.</source>
        <translation>Зондирования становлением поля по профилю.</translation>
    </message>
    <message>
        <source>Load TDEM data</source>
        <translation>Загрузить данные ЗСБ</translation>
    </message>
    <message>
        <source>Load time-domain electromagnetic soundings.</source>
        <translation>Загрузить зондирования становлением поля.</translation>
    </message>
    <message>
        <source>Show TDEM data</source>
        <translation>Показать данные ЗСБ</translation>
    </message>
    <message>
        <source>The TDEM sounding plot.</source>
        <translation>График зондирований ЗСБ.</translation>
    </message>
    <message>
        <source>Invert TDEM data</source>
        <translation>Инвертировать данные ЗСБ</translation>
    </message>
    <message>
        <source>Include the TDEM soundings in the joint inversion.</source>
        <translation>Включить зондирования ЗСБ в совместную инверсию.</translation>
    </message>
    <message>
        <source>Set weight of TDEM</source>
        <translation>Вес данных ЗСБ</translation>
    </message>
    <message>
        <source>Weight of the TDEM soundings in the joint inversion.</source>
        <translation>Вес зондирований ЗСБ в совместной инверсии.</translation>
    </message>
    <message>
        <source>VES data</source>
        <translation>Данные ВЭЗ</translation>
    </message>
    <message>
        <source>Vertical electrical soundings of the line.</source>
        <translation>Вертикальные электрические зондирования по профилю.</translation>
    </message>
    <message>
        <source>Load VES data</source>
        <translation>Загрузить данные ВЭЗ</translation>
    </message>
    <message>
        <source>Load vertical electrical soundings.</source>
        <translation>Загрузить вертикальные электрические зондирования.</translation>
    </message>
    <message>
        <source>Invert VES data</source>
        <translation>Инвертировать данные ВЭЗ</translation>
    </message>
    <message>
        <source>Include the VES soundings in the joint inversion.</source>
        <translation>Включить зондирования ВЭЗ в совместную инверсию.</translation>
    </message>
    <message>
        <source>Set weight of VES</source>
        <translation>Вес данных ВЭЗ</translation>
    </message>
    <message>
        <source>Weight of the VES soundings in the joint inversion.</source>
        <translation>Вес зондирований ВЭЗ в совместной инверсии.</translation>
    </message>
    <message>
        <source>Show VES plot</source>
        <translation>Показать график ВЭЗ</translation>
    </message>
    <message>
        <source>The VES sounding plot.</source>
        <translation>График зондирований ВЭЗ.</translation>
    </message>
    <message>
        <source>MT data</source>
        <translation>Данные МТЗ</translation>
    </message>
    <message>
        <source>Magnetotelluric soundings of the line.</source>
        <translation>Магнитотеллурические зондирования по профилю.</translation>
    </message>
    <message>
        <source>Load MT data</source>
        <translation>Загрузить данные МТЗ</translation>
    </message>
    <message>
        <source>Load magnetotelluric soundings.</source>
        <translation>Загрузить магнитотеллурические зондирования.</translation>
    </message>
    <message>
        <source>Invert MT data</source>
        <translation>Инвертировать данные МТЗ</translation>
    </message>
    <message>
        <source>Include the MT soundings in the joint inversion.</source>
        <translation>Включить зондирования МТЗ в совместную инверсию.</translation>
    </message>
    <message>
        <source>Set weight of MT</source>
        <translation>Вес данных МТЗ</translation>
    </message>
    <message>
        <source>Weight of the MT soundings in the joint inversion.</source>
        <translation>Вес зондирований МТЗ в совместной инверсии.</translation>
    </message>
    <message>
        <source>Show MT plot</source>
        <translation>Показать график МТЗ</translation>
    </message>
    <message>
        <source>The MT sounding plot.</source>
        <translation>График зондирований МТЗ.</translation>
    </message>
    <message>
        <source>Modeling</source>
        <translation>Моделирование</translation>
    </message>
    <message>
        <source>Polygonal modelling.</source>
        <translation>Моделирование многоугольниками.</translation>
    </message>
    <message>
        <source>Set model size</source>
        <translation>Задать размер модели</translation>
    </message>
    <message>
        <source>Size of the polygon model&apos;s box.</source>
        <translation>Размер области модели из многоугольников.</translation>
    </message>
    <message>
        <source>Set default size</source>
        <translation>Размер по умолчанию</translation>
    </message>
    <message>
        <source>The model box of the mesh.</source>
        <translation>Область модели по сетке.</translation>
    </message>
    <message>
        <source>Show background</source>
        <translation>Показать фон</translation>
    </message>
    <message>
        <source>Show the background picture.</source>
        <translation>Показать фоновое изображение.</translation>
    </message>
    <message>
        <source>Remove background</source>
        <translation>Удалить фон</translation>
    </message>
    <message>
        <source>Get values from mesh</source>
        <translation>Взять значения из сетки</translation>
    </message>
    <message>
        <source>Each polygon takes the mean value of the mesh cells under it.</source>
        <translation>Каждый многоугольник получает среднее значение ячеек сетки под ним.</translation>
    </message>
    <message>
        <source>Set values to mesh</source>
        <translation>Записать значения в сетку</translation>
    </message>
    <message>
        <source>Write the polygons&apos; values into the mesh cells.</source>
        <translation>Записать значения многоугольников в ячейки сетки.</translation>
    </message>
    <message>
        <source>Remove all polygons</source>
        <translation>Удалить все многоугольники</translation>
    </message>
    <message>
        <source>Remove every polygon of the model.</source>
        <translation>Удалить все многоугольники модели.</translation>
    </message>
    <message>
        <source>Copy poygons</source>
        <translation>Копировать многоугольники</translation>
    </message>
    <message>
        <source>Copy the polygons to the clipboard.</source>
        <translation>Копировать многоугольники в буфер обмена.</translation>
    </message>
    <message>
        <source>Paste polygons</source>
        <translation>Вставить многоугольники</translation>
    </message>
    <message>
        <source>Paste polygons from the clipboard.</source>
        <translation>Вставить многоугольники из буфера обмена.</translation>
    </message>
    <message>
        <source>Save polygons</source>
        <translation>Сохранить многоугольники</translation>
    </message>
    <message>
        <source>Save the polygons to a file.</source>
        <translation>Сохранить многоугольники в файл.</translation>
    </message>
    <message>
        <source>Load polygons</source>
        <translation>Загрузить многоугольники</translation>
    </message>
    <message>
        <source>Load polygons from a file.</source>
        <translation>Загрузить многоугольники из файла.</translation>
    </message>
    <message>
        <source>Export to CAD</source>
        <translation>Экспорт в САПР</translation>
    </message>
    <message>
        <source>The polygons as a CAD drawing.</source>
        <translation>Многоугольники в виде чертежа САПР.</translation>
    </message>
    <message>
        <source>Display ColorScale</source>
        <translation>Показать цветовую шкалу</translation>
    </message>
    <message>
        <source>Show the colour scale beside the polygon model.</source>
        <translation>Показать цветовую шкалу рядом с моделью из многоугольников.</translation>
    </message>
    <message>
        <source>Colors from ColorScale</source>
        <translation>Цвета по цветовой шкале</translation>
    </message>
    <message>
        <source>Fill the polygons with the colour of their value on the colour scale.</source>
        <translation>Заливать многоугольники цветом их значения на цветовой шкале.</translation>
    </message>
    <message>
        <source>Auto recalc</source>
        <translation>Автопересчёт</translation>
    </message>
    <message>
        <source>A mark that changes nothing: every polygon edit recalculates the field anyway. It is stored nowhere and is on at each start.</source>
        <translation>Отметка ничего не меняет: поле и так пересчитывается после каждого изменения многоугольников. Она нигде не хранится и включена при каждом запуске.</translation>
    </message>
    <message>
        <source>Layered</source>
        <translation>Слоистая</translation>
    </message>
    <message>
        <source>Model constructor</source>
        <translation>Конструктор модели</translation>
    </message>
    <message>
        <source>Build the layered model.</source>
        <translation>Построить слоистую модель.</translation>
    </message>
    <message>
        <source>Save to mesh</source>
        <translation>Записать в сетку</translation>
    </message>
    <message>
        <source>Load from mesh</source>
        <translation>Взять из сетки</translation>
    </message>
    <message>
        <source>Invert boundaries</source>
        <translation>Инвертировать границы</translation>
    </message>
    <message>
        <source>Invert the boundaries of the layers as well as their values.</source>
        <translation>Подбирать границы слоёв наряду с их значениями.</translation>
    </message>
    <message>
        <source>Draw labels</source>
        <translation>Подписи</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>Прозрачные</translation>
    </message>
    <message>
        <source>Layers drawn transparent over the section.</source>
        <translation>Слои рисуются прозрачными поверх разреза.</translation>
    </message>
    <message>
        <source>Edit mode</source>
        <translation>Режим правки</translation>
    </message>
    <message>
        <source>Edit the layer boundaries with the mouse.</source>
        <translation>Править границы слоёв мышью.</translation>
    </message>
    <message>
        <source>Save layers</source>
        <translation>Сохранить слои</translation>
    </message>
    <message>
        <source>Load layers</source>
        <translation>Загрузить слои</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>Буфер</translation>
    </message>
    <message>
        <source>Up to five models of the line kept for comparison.</source>
        <translation>До пяти моделей профиля, сохранённых для сравнения.</translation>
    </message>
    <message>
        <source>Model 1</source>
        <translation>Модель 1</translation>
    </message>
    <message>
        <source>Model buffer 1.</source>
        <translation>Буфер модели 1.</translation>
    </message>
    <message>
        <source>Model 2</source>
        <translation>Модель 2</translation>
    </message>
    <message>
        <source>Model buffer 2.</source>
        <translation>Буфер модели 2.</translation>
    </message>
    <message>
        <source>Model 3</source>
        <translation>Модель 3</translation>
    </message>
    <message>
        <source>Model buffer 3.</source>
        <translation>Буфер модели 3.</translation>
    </message>
    <message>
        <source>Model 4</source>
        <translation>Модель 4</translation>
    </message>
    <message>
        <source>Model buffer 4.</source>
        <translation>Буфер модели 4.</translation>
    </message>
    <message>
        <source>Model 5</source>
        <translation>Модель 5</translation>
    </message>
    <message>
        <source>Model buffer 5.</source>
        <translation>Буфер модели 5.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>The buffered models side by side.</source>
        <translation>Модели из буфера рядом друг с другом.</translation>
    </message>
    <message>
        <source>Operations</source>
        <translation>Операции</translation>
    </message>
    <message>
        <source>Corrections of the observed data of the active method.</source>
        <translation>Поправки наблюдённых данных активного метода.</translation>
    </message>
    <message>
        <source>Line operations</source>
        <translation>Операции над профилем</translation>
    </message>
    <message>
        <source>The operations below act on the active line.</source>
        <translation>Операции ниже действуют на активный профиль.</translation>
    </message>
    <message>
        <source>Bouguer&amp;&amp;Free Air</source>
        <translation>Буге и в свободном воздухе</translation>
    </message>
    <message>
        <source>Bouguer&amp;Free Air transformation of current line&apos;s gravity field</source>
        <translation>Редукция Буге и в свободном воздухе по профилю.</translation>
    </message>
    <message>
        <source>Subtract incident field </source>
        <translation>Вычесть нормальное поле </translation>
    </message>
    <message>
        <source>Subtract incident field from current line&apos;s magnetic values</source>
        <translation>Вычесть нормальное поле из магнитных данных профиля.</translation>
    </message>
    <message>
        <source>Subtract median value</source>
        <translation>Вычесть медиану</translation>
    </message>
    <message>
        <source>Subtract median from current line data values</source>
        <translation>Вычесть медиану данных профиля.</translation>
    </message>
    <message>
        <source>Subtract user(med) value </source>
        <translation>Вычесть значение пользователя (мед.) </translation>
    </message>
    <message>
        <source>Subtract user defined value  from current line data values</source>
        <translation>Вычесть введённое значение из данных профиля; предлагается медиана.</translation>
    </message>
    <message>
        <source>Subtract median in window</source>
        <translation>Вычесть медиану в окне</translation>
    </message>
    <message>
        <source>Subtract median in user specified window from current line data values</source>
        <translation>Вычесть медиану в скользящем окне.</translation>
    </message>
    <message>
        <source>Subtract fields from height</source>
        <translation>Вычесть поле с высоты</translation>
    </message>
    <message>
        <source>Subtract the field continued from a height.</source>
        <translation>Вычесть поле, пересчитанное с высоты.</translation>
    </message>
    <message>
        <source>Reduce to pole</source>
        <translation>Приведение к полюсу</translation>
    </message>
    <message>
        <source>Reduce the line&apos;s magnetic data to the pole.</source>
        <translation>Привести магнитные данные профиля к полюсу.</translation>
    </message>
    <message>
        <source>Smooth data</source>
        <translation>Сгладить данные</translation>
    </message>
    <message>
        <source>Smooth line data  </source>
        <translation>Сгладить данные профиля.</translation>
    </message>
    <message>
        <source>Return to original data</source>
        <translation>Вернуть исходные данные</translation>
    </message>
    <message>
        <source>Cancel all data changing and return to original data for current line</source>
        <translation>Данные профиля, как они прочитаны из файла.</translation>
    </message>
    <message>
        <source>Calculated-&gt;Observed</source>
        <translation>Расчётные-&gt;Наблюдённые</translation>
    </message>
    <message>
        <source>The calculated values of the line become its observed values.</source>
        <translation>Расчётные значения профиля становятся его наблюдёнными значениями.</translation>
    </message>
    <message>
        <source>Areal operations</source>
        <translation>Площадные операции</translation>
    </message>
    <message>
        <source>The operations below act on all lines.</source>
        <translation>Операции ниже действуют на все профили.</translation>
    </message>
    <message>
        <source>Bouguer&amp;Free Air transformation of all lines gravity field</source>
        <translation>Редукция Буге и в свободном воздухе по всем профилям.</translation>
    </message>
    <message>
        <source>Subtract incident field from all lines magnetic values</source>
        <translation>Вычесть нормальное поле из магнитных данных всех профилей.</translation>
    </message>
    <message>
        <source>Subtract median from all lines data values</source>
        <translation>Вычесть медиану данных всех профилей.</translation>
    </message>
    <message>
        <source>Subtract user defined value  from all lines data values</source>
        <translation>Вычесть введённое значение из данных всех профилей; предлагается медиана.</translation>
    </message>
    <message>
        <source>Smooth areal data</source>
        <translation>Сгладить данные всех профилей.</translation>
    </message>
    <message>
        <source>Cancel all data changing and return to original data for all lines</source>
        <translation>Данные всех профилей, как они прочитаны из файла.</translation>
    </message>
    <message>
        <source>The calculated values of all lines become their observed values.</source>
        <translation>Расчётные значения всех профилей становятся их наблюдёнными значениями.</translation>
    </message>
    <message>
        <source>Equialent layer</source>
        <translation>Эквивалентный слой</translation>
    </message>
    <message>
        <source>Equivalent-layer continuation and reduction.</source>
        <translation>Пересчёт и редукция методом эквивалентного слоя.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>The manual, the server, updates, news and messages to the authors.</source>
        <translation>Руководство, сервер, обновления, новости и сообщения авторам.</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Руководство</translation>
    </message>
    <message>
        <source>Open the user manual, Kestrane_en.pdf.</source>
        <translation>Открыть руководство пользователя, Kestrane_en.pdf.</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Сервер</translation>
    </message>
    <message>
        <source>The server of news and updates.</source>
        <translation>Сервер новостей и обновлений.</translation>
    </message>
    <message>
        <source>Take news and updates from the first server (HTTP).</source>
        <translation>Получать новости и обновления с первого сервера (HTTP).</translation>
    </message>
    <message>
        <source>Take news and updates from the second server (HTTPS).</source>
        <translation>Получать новости и обновления со второго сервера (HTTPS).</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Проверить обновления</translation>
    </message>
    <message>
        <source>Compare this program with the latest version on the server.</source>
        <translation>Сравнить эту программу с последней версией на сервере.</translation>
    </message>
    <message>
        <source>ERROR!!! Set default values</source>
        <translation>ОШИБКА!!! Восстановить значения по умолчанию</translation>
    </message>
    <message>
        <source>Reset all settings and rerun software as it was first time.</source>
        <translation>Сбросить все настройки и запустить программу как в первый раз.</translation>
    </message>
    <message>
        <source>Bing maps api_key</source>
        <translation>Ключ api_key карт Bing</translation>
    </message>
    <message>
        <source>If bing maps doesn&apos;t appear, use your own bing api key here to get maps from server.</source>
        <translation>Если карты Bing не появляются, введите здесь свой ключ Bing API, чтобы получать карты с сервера.</translation>
    </message>
    <message>
        <source>Show news</source>
        <translation>Показывать новости</translation>
    </message>
    <message>
        <source>The authors&apos; news at start.</source>
        <translation>Новости авторов при запуске.</translation>
    </message>
    <message>
        <source>Send message to us</source>
        <translation>Написать нам</translation>
    </message>
    <message>
        <source>Send a message to the authors.</source>
        <translation>Отправить сообщение авторам.</translation>
    </message>
    <message>
        <source>Remove point</source>
        <translation>Удалить точку</translation>
    </message>
    <message>
        <source>Bad point</source>
        <translation>Плохая точка</translation>
    </message>
    <message>
        <source>Good point</source>
        <translation>Хорошая точка</translation>
    </message>
    <message>
        <source>Probability inversion</source>
        <translation>Вероятностная инверсия</translation>
    </message>
    <message>
        <source>Compact probability inversion </source>
        <translation>Компактная вероятностная инверсия </translation>
    </message>
    <message>
        <source>Downwarding</source>
        <translation>Пересчёт вниз</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>В окне</translation>
    </message>
    <message>
        <source>Gravity</source>
        <translation>Гравиметрия</translation>
    </message>
    <message>
        <source>Magnetic</source>
        <translation>Магнитометрия</translation>
    </message>
    <message>
        <source>X-nodes</source>
        <translation>X-узлы</translation>
    </message>
    <message>
        <source>Z-nodes</source>
        <translation>Z-узлы</translation>
    </message>
    <message>
        <source>Par inversion</source>
        <translation>Инверсия параметров</translation>
    </message>
    <message>
        <source>Z nodes inversion</source>
        <translation>Инверсия Z узлов</translation>
    </message>
    <message>
        <source>X nodes inversion</source>
        <translation>Инверсия X узлов</translation>
    </message>
    <message>
        <source>ZX nodes inversion</source>
        <translation>Инверсия ZX узлов</translation>
    </message>
    <message>
        <source>PZ inversion</source>
        <translation>Инверсия PZ</translation>
    </message>
    <message>
        <source>PZX inversion</source>
        <translation>Инверсия PZX</translation>
    </message>
    <message>
        <source>Open data file</source>
        <translation>Открыть файл данных</translation>
    </message>
    <message>
        <source>Save data file</source>
        <translation>Сохранить файл данных</translation>
    </message>
    <message>
        <source>Mesh mode</source>
        <translation>Сеточный режим</translation>
    </message>
    <message>
        <source>Polygonal forward modeling</source>
        <translation>Прямое моделирование многоугольниками</translation>
    </message>
    <message>
        <source>Arbitrary layered mode</source>
        <translation>Произвольно-слоистый режим</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <source>Gravity mode</source>
        <translation>Гравиразведка</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Magnetic mode</source>
        <translation>Магниторазведка</translation>
    </message>
    <message>
        <source>Forward problem</source>
        <translation>Прямая задача</translation>
    </message>
    <message>
        <source>Run inversion</source>
        <translation>Запустить инверсию</translation>
    </message>
    <message>
        <source>ED</source>
        <translation>ED</translation>
    </message>
    <message>
        <source>Euler deconvolution</source>
        <translation>Деконволюция Эйлера</translation>
    </message>
    <message>
        <source>Fast transformation or settings [right click for options]</source>
        <translation>Быстрая трансформация или настройки [правый щелчок — параметры]</translation>
    </message>
    <message>
        <source>UnDo Left click
ReDo Right click</source>
        <translation>Отменить: левый щелчок
Вернуть: правый щелчок</translation>
    </message>
    <message>
        <source>Active survey line</source>
        <translation>Активный профиль</translation>
    </message>
    <message>
        <source>Surface</source>
        <translation>Поверхность</translation>
    </message>
    <message>
        <source>Borehole</source>
        <translation>Скважина</translation>
    </message>
    <message>
        <source>Create shaded map based on model as background image.</source>
        <translation>Создать теневую карту модели в качестве фонового изображения.</translation>
    </message>
    <message>
        <source>Plots gravity and magnetic inversion results in one window together.</source>
        <translation>Показывает результаты гравитационной и магнитной инверсии вместе в одном окне.</translation>
    </message>
    <message>
        <source>Save current model or dataset to excel table.</source>
        <translation>Сохранить текущую модель или данные в таблицу Excel.</translation>
    </message>
    <message>
        <source>Export current model to SEG-Y format.</source>
        <translation>Экспорт текущей модели в формат SEG-Y.</translation>
    </message>
    <message>
        <source>Direct drawing current model in Surfer software. Model should be in &quot;contour-section&quot; mode.|Be sure that surfer has exchange library installed. </source>
        <translation>Прямое построение текущей модели в программе Surfer. Модель должна быть в режиме &quot;Изолинейный разрез&quot;.|Убедитесь, что в Surfer установлена библиотека обмена. </translation>
    </message>
    <message>
        <source>Constructor of forward modeling mesh. There are set of options for|creating mesh automatically or based on user experience.</source>
        <translation>Конструктор сетки для решения прямой задачи. Набор параметров позволяет|создать сетку автоматически или по опыту пользователя.</translation>
    </message>
    <message>
        <source>A mark kept in the project file; no calculation reads it.</source>
        <translation>Отметка хранится в файле проекта; расчёты её не используют.</translation>
    </message>
    <message>
        <source>Includes seismic data to joint inversion</source>
        <translation>Включает сейсмические данные в совместную инверсию</translation>
    </message>
    <message>
        <source>Shows constructor for arbitrary layered model mode.</source>
        <translation>Показывает конструктор модели в режиме произвольных слоёв.</translation>
    </message>
    <message>
        <source>Copy layers values to mesh model. </source>
        <translation>Скопировать значения слоёв в сеточную модель. </translation>
    </message>
    <message>
        <source>Assign values of layers parameters as  average of all cells(mesh mode) surrounded by a layer.</source>
        <translation>Задать значения параметров слоёв как  среднее по всем ячейкам (сеточный режим), охваченным слоем.</translation>
    </message>
    <message>
        <source>Draws parameters values on layers.</source>
        <translation>Подписывает значения параметров на слоях.</translation>
    </message>
    <message>
        <source>Save layered model to text file.</source>
        <translation>Сохранить слоистую модель в текстовый файл.</translation>
    </message>
    <message>
        <source>Load layered model from text file.</source>
        <translation>Загрузить слоистую модель из текстового файла.</translation>
    </message>
</context>
<context>
    <name>ModelFiles</name>
    <message>
        <source>MOD1D file (*.mod1d);;MOD2D file (*.mod2d)</source>
        <translation>Файл MOD1D (*.mod1d);;Файл MOD2D (*.mod2d)</translation>
    </message>
    <message>
        <source>Number of 1D models</source>
        <translation>Число 1D моделей</translation>
    </message>
    <message>
        <source>The number of 1D models must be a whole number from 1 to %1.</source>
        <translation>Число 1D моделей должно быть целым числом от 1 до %1.</translation>
    </message>
    <message>
        <source>MOD1D file (*.mod1d);;MOD2D file (*.mod2d);;MOD2D mod&amp;mesh file (*.mod2d)</source>
        <translation>Файл MOD1D (*.mod1d);;Файл MOD2D (*.mod2d);;Файл MOD2D, модель и сетка (*.mod2d)</translation>
    </message>
    <message>
        <source>MOD2D file (*.mod2d)</source>
        <translation>Файл MOD2D (*.mod2d)</translation>
    </message>
    <message>
        <source>Selection files (*.sel)</source>
        <translation>Файлы выделений (*.sel)</translation>
    </message>
    <message>
        <source>text files (*.txt)</source>
        <translation>текстовые файлы (*.txt)</translation>
    </message>
    <message>
        <source>DAT files (*.dat)</source>
        <translation>Файлы DAT (*.dat)</translation>
    </message>
    <message>
        <source>Line name</source>
        <translation>Имя профиля</translation>
    </message>
    <message>
        <source>Polygon files (*.plg)</source>
        <translation>Файлы полигонов (*.plg)</translation>
    </message>
    <message>
        <source>DXF files (*.dxf)</source>
        <translation>Файлы DXF (*.dxf)</translation>
    </message>
    <message>
        <source>Set min/max distanse, m</source>
        <translation>Задайте мин/макс расстояние, м</translation>
    </message>
</context>
<context>
    <name>PolygonMode</name>
    <message>
        <source>Add polygon</source>
        <translation>Добавить полигон</translation>
    </message>
    <message>
        <source>Add sub-polygon to other</source>
        <translation>Добавить подполигон к другому</translation>
    </message>
    <message>
        <source>Divide polygon</source>
        <translation>Разделить полигон</translation>
    </message>
    <message>
        <source>Join to nodes</source>
        <translation>Соединить с узлами</translation>
    </message>
    <message>
        <source>Delete node
Cntrl+D</source>
        <translation>Удалить узел
Cntrl+D</translation>
    </message>
    <message>
        <source>Move node
Cntrl+S</source>
        <translation>Переместить узел
Cntrl+S</translation>
    </message>
    <message>
        <source>Uncouple nodes</source>
        <translation>Разъединить узлы</translation>
    </message>
    <message>
        <source>Add node
Cntrl+F</source>
        <translation>Добавить узел
Cntrl+F</translation>
    </message>
    <message>
        <source>Delete sub-polygon</source>
        <translation>Удалить подполигон</translation>
    </message>
    <message>
        <source>Uncouple sub-polygon from polygon</source>
        <translation>Отделить подполигон от полигона</translation>
    </message>
    <message>
        <source>Move polygon</source>
        <translation>Переместить полигон</translation>
    </message>
    <message>
        <source>Move sub-polygon</source>
        <translation>Переместить подполигон</translation>
    </message>
    <message>
        <source>Edit mode</source>
        <translation>Режим редактирования</translation>
    </message>
    <message>
        <source>Arbitrary selection mode</source>
        <translation>Произвольное выделение</translation>
    </message>
    <message>
        <source>Automatic selection mode</source>
        <translation>Автоматическое выделение</translation>
    </message>
    <message>
        <source>Elleptical selection mode</source>
        <translation>Эллиптическое выделение</translation>
    </message>
    <message>
        <source>Rectangular selection mode</source>
        <translation>Прямоугольное выделение</translation>
    </message>
    <message>
        <source>Add mesh node mode</source>
        <translation>Добавление узлов сетки</translation>
    </message>
    <message>
        <source>Delete mesh node mode</source>
        <translation>Удаление узлов сетки</translation>
    </message>
    <message>
        <source>Resize mesh node mode</source>
        <translation>Перемещение узлов сетки</translation>
    </message>
    <message>
        <source>Zoom mode</source>
        <translation>Режим масштабирования</translation>
    </message>
    <message>
        <source>Remove selection</source>
        <translation>Снять выделение</translation>
    </message>
    <message>
        <source>Model setup</source>
        <translation>Размеры модели</translation>
    </message>
    <message>
        <source>  Left, m</source>
        <translation>  Слева, м</translation>
    </message>
    <message>
        <source> Right, m</source>
        <translation> Справа, м</translation>
    </message>
    <message>
        <source> Bottom, m</source>
        <translation> Низ, м</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Polygonal cross-section</source>
        <translation>Полигональный разрез</translation>
    </message>
    <message>
        <source>Operation cant be applied for these sizes</source>
        <translation>Операция неприменима для этих размеров</translation>
    </message>
    <message>
        <source>Set horizontal shift</source>
        <translation>Горизонтальный сдвиг</translation>
    </message>
    <message>
        <source>Current/buffer min: </source>
        <translation>Текущий/буферный минимум: </translation>
    </message>
    <message>
        <source>Cant normally insert polygons, change model size?</source>
        <translation>Полигоны не помещаются, изменить размер модели?</translation>
    </message>
    <message>
        <source>Set smoothness</source>
        <translation>Степень сглаживания</translation>
    </message>
    <message>
        <source>0..10</source>
        <translation>0..10</translation>
    </message>
    <message>
        <source>Modeler tools</source>
        <translation>Инструменты моделирования</translation>
    </message>
    <message>
        <source>Polygon tools</source>
        <translation>Инструменты полигонов</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Magnetic susceptibility section</source>
        <translation>Разрез магнитной восприимчивости</translation>
    </message>
    <message>
        <source>Density section</source>
        <translation>Плотностной разрез</translation>
    </message>
    <message>
        <source>Set gradients multiplier</source>
        <translation>Множитель градиентов</translation>
    </message>
    <message>
        <source>Layers data (*.lay)</source>
        <translation>Данные слоёв (*.lay)</translation>
    </message>
    <message>
        <source>Set coordinates shift</source>
        <translation>Задайте сдвиг координат</translation>
    </message>
    <message>
        <source>Distribution p vs depth</source>
        <translation>Распределение p по глубине</translation>
    </message>
    <message>
        <source>Gravity data</source>
        <translation>Гравиметрические данные</translation>
    </message>
    <message>
        <source>Magnetic data</source>
        <translation>Магнитные данные</translation>
    </message>
    <message>
        <source>Pushing factor 0..3</source>
        <translation>Коэффициент связи 0..3</translation>
    </message>
    <message>
        <source>Pushing factor 1..100</source>
        <translation>Коэффициент связи 1..100</translation>
    </message>
    <message>
        <source>Num of independent upper layers 0..10</source>
        <translation>Число независимых верхних слоёв 0..10</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value.</source>
        <translation>&apos;%1&apos; не является допустимым целым числом.</translation>
    </message>
    <message>
        <source>Velocity contour-section</source>
        <translation>Скоростной контурный разрез</translation>
    </message>
    <message>
        <source>Working with buffer</source>
        <translation>Работа с буфером</translation>
    </message>
    <message>
        <source>To buffer</source>
        <translation>В буфер</translation>
    </message>
    <message>
        <source>From buffer</source>
        <translation>Из буфера</translation>
    </message>
    <message>
        <source>Magnetic contour-section </source>
        <translation>Магнитный изолинейный разрез </translation>
    </message>
    <message>
        <source>Gravity contour-section </source>
        <translation>Гравитационный изолинейный разрез </translation>
    </message>
    <message>
        <source>Gravity contour section</source>
        <translation>Гравитационный изолинейный разрез</translation>
    </message>
    <message>
        <source>Magnetic contour section</source>
        <translation>Магнитный изолинейный разрез</translation>
    </message>
    <message>
        <source>Borehole data (*.crt *.mod1d)</source>
        <translation>Данные скважин (*.crt *.mod1d)</translation>
    </message>
    <message>
        <source>DXF files (*.dxf)</source>
        <translation>Файлы DXF (*.dxf)</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>ScaleSync</name>
    <message>
        <source>Zoom mode</source>
        <translation>Режим масштабирования</translation>
    </message>
    <message>
        <source>Zoom mode
Rigth click to undo zoom</source>
        <translation>Режим масштабирования
Правый щелчок отменяет масштабирование</translation>
    </message>
</context>
<context>
    <name>kestrane::Axis3dEditor</name>
    <message>
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Минимум</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Максимум</translation>
    </message>
    <message>
        <source>Inverted</source>
        <translation>Обратная</translation>
    </message>
</context>
<context>
    <name>kestrane::Background</name>
    <message>
        <source>Section file/Pictures (*.sec *.bmp *.png *.jpg *.svg *.sgy)</source>
        <translation>Файл разреза/Рисунки (*.sec *.bmp *.png *.jpg *.svg *.sgy)</translation>
    </message>
    <message>
        <source>The picture %1 cannot be read.</source>
        <translation>Не удаётся прочитать рисунок %1.</translation>
    </message>
</context>
<context>
    <name>kestrane::BodyDialog</name>
    <message>
        <source>Body parameters</source>
        <translation>Параметры тела</translation>
    </message>
    <message>
        <source>Density, g/cm3</source>
        <translation>Плотность, г/см3</translation>
    </message>
    <message>
        <source>Susceptibility, 10 SGS -4</source>
        <translation>Восприимчивость, 10 СГС -4</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>Remanent magnetization</source>
        <translation>Остаточная намагниченность</translation>
    </message>
    <message>
        <source>Type of polygon caption</source>
        <translation>Тип подписи полигона</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Текущий</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>Плотность</translation>
    </message>
    <message>
        <source>Susceptibility</source>
        <translation>Восприимчивость</translation>
    </message>
    <message>
        <source>User text</source>
        <translation>Текст пользователя</translation>
    </message>
    <message>
        <source>Edit polygon caption if it user-defined</source>
        <translation>Подпись полигона, если она задана пользователем</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
    <message>
        <source>Polygon color</source>
        <translation>Цвет полигона</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>Перо</translation>
    </message>
    <message>
        <source>Color of polygon border</source>
        <translation>Цвет границы полигона</translation>
    </message>
    <message>
        <source>Brush</source>
        <translation>Кисть</translation>
    </message>
    <message>
        <source>Pattern for polygon filling</source>
        <translation>Узор заливки полигона</translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation>Градиент</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>Apply to all</source>
        <translation>Применить ко всем</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>As default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Use current settings as default for new polygons</source>
        <translation>Использовать текущие настройки для новых полигонов</translation>
    </message>
    <message>
        <source>Remanent magnetic field intensity, gammas.</source>
        <translation>Интенсивность остаточного магнитного поля, гамм.</translation>
    </message>
    <message>
        <source> Inclination, deg</source>
        <translation> Наклонение, град</translation>
    </message>
    <message>
        <source> Declination, deg</source>
        <translation> Склонение, град</translation>
    </message>
    <message>
        <source>Intensity, nT</source>
        <translation>Интенсивность, нТл</translation>
    </message>
    <message>
        <source>Not a number: %1. The old value is kept.</source>
        <translation>Не число: %1. Прежнее значение сохранено.</translation>
    </message>
    <message>
        <source>Set minmax values</source>
        <translation>Задайте минимальное и максимальное значения</translation>
    </message>
</context>
<context>
    <name>kestrane::Chart3d</name>
    <message>
        <source>Boreholes without plan coordinates are not drawn: %1</source>
        <translation>Скважины без координат в плане не показаны: %1</translation>
    </message>
</context>
<context>
    <name>kestrane::DataGraphs</name>
    <message>
        <source>Remove point</source>
        <translation>Удалить точку</translation>
    </message>
    <message>
        <source>Bad point</source>
        <translation>Плохая точка</translation>
    </message>
    <message>
        <source>Good point</source>
        <translation>Хорошая точка</translation>
    </message>
</context>
<context>
    <name>kestrane::EulerWindow</name>
    <message>
        <source>Euler deconvolution</source>
        <translation>Деконволюция Эйлера</translation>
    </message>
    <message>
        <source>Plot local result if RMS for window less than specified value(%)</source>
        <translation>Показывать локальный результат, если СКО в окне меньше заданного значения (%)</translation>
    </message>
    <message>
        <source>Calculate</source>
        <translation>Рассчитать</translation>
    </message>
    <message>
        <source>Calculate deconvolution</source>
        <translation>Рассчитать деконволюцию</translation>
    </message>
    <message>
        <source>Repaint</source>
        <translation>Перерисовать</translation>
    </message>
    <message>
        <source>Repaint results</source>
        <translation>Перерисовать результаты</translation>
    </message>
    <message>
        <source>Number of  iterations for every windows local inversion.</source>
        <translation>Число итераций локальной инверсии в каждом окне.</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Авто</translation>
    </message>
    <message>
        <source>Choose structure index to plot</source>
        <translation>Выберите структурный индекс для показа</translation>
    </message>
    <message>
        <source>Display with error &lt; </source>
        <translation>Показывать с ошибкой &lt; </translation>
    </message>
    <message>
        <source>Iteration number</source>
        <translation>Число итераций</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Окно</translation>
    </message>
    <message>
        <source>Size, m</source>
        <translation>Размер, м</translation>
    </message>
    <message>
        <source>Structure index</source>
        <translation>Структурный индекс</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
    <message>
        <source>The window size must be a positive number of metres.</source>
        <translation>Размер окна должен быть положительным числом метров.</translation>
    </message>
    <message>
        <source>Euler deconvolution calculation </source>
        <translation>Расчёт деконволюции Эйлера </translation>
    </message>
    <message>
        <source>Euler deconvolution complete </source>
        <translation>Деконволюция Эйлера завершена </translation>
    </message>
</context>
<context>
    <name>kestrane::FenceDiagram</name>
    <message>
        <source>Print preview</source>
        <translation>Предосмотр печати</translation>
    </message>
    <message>
        <source>Gravity</source>
        <translation>Гравиметрия</translation>
    </message>
    <message>
        <source>Magnetic</source>
        <translation>Магнитометрия</translation>
    </message>
    <message>
        <source>Boreholes</source>
        <translation>Скважины</translation>
    </message>
    <message>
        <source>Open data</source>
        <translation>Открыть данные</translation>
    </message>
    <message>
        <source>Project file</source>
        <translation>Файл проекта</translation>
    </message>
    <message>
        <source>Save data</source>
        <translation>Сохранить данные</translation>
    </message>
    <message>
        <source>XY plane</source>
        <translation>Плоскость XY</translation>
    </message>
    <message>
        <source>Voxler 3d grid</source>
        <translation>3D сетка Voxler</translation>
    </message>
    <message>
        <source>Folder for the Surfer files</source>
        <translation>Папка для файлов Surfer</translation>
    </message>
    <message>
        <source>kml files</source>
        <translation>Файлы kml</translation>
    </message>
</context>
<context>
    <name>kestrane::FieldTransformations</name>
    <message>
        <source>Downwarded gravity sources intensity</source>
        <translation>Интенсивность гравитационных источников при пересчёте вниз</translation>
    </message>
    <message>
        <source>Downwarded magnetic sources intensity</source>
        <translation>Интенсивность магнитных источников при пересчёте вниз</translation>
    </message>
</context>
<context>
    <name>kestrane::GraphicsMap</name>
    <message>
        <source>Aerial map</source>
        <translation>Аэрофотоснимок</translation>
    </message>
    <message>
        <source>Load map as background</source>
        <translation>Загрузить карту как подложку</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Рисунки</translation>
    </message>
    <message>
        <source>Graphics map</source>
        <translation>Карта графиков</translation>
    </message>
    <message>
        <source>Choose  plot scale 1:1 or for  best fitting</source>
        <translation>Выбрать масштаб 1:1 или по размеру окна</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Карта</translation>
    </message>
    <message>
        <source>Topography</source>
        <translation>Рельеф</translation>
    </message>
    <message>
        <source>Gravity</source>
        <translation>Гравиметрия</translation>
    </message>
    <message>
        <source>Magnetic</source>
        <translation>Магнитометрия</translation>
    </message>
    <message>
        <source>Bing map</source>
        <translation>Карта Bing</translation>
    </message>
    <message>
        <source>Gravity data</source>
        <translation>Гравиметрические данные</translation>
    </message>
    <message>
        <source>Magnetic data</source>
        <translation>Магнитометрические данные</translation>
    </message>
    <message>
        <source>The picture cannot be read.</source>
        <translation>Не удаётся прочитать рисунок.</translation>
    </message>
</context>
<context>
    <name>kestrane::ImportGridModel</name>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>Единицы</translation>
    </message>
</context>
<context>
    <name>kestrane::LinesPlanView</name>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
</context>
<context>
    <name>kestrane::MainStatusBar</name>
    <message numerus="yes">
        <source>%n points,  </source>
        <translation>
            <numerusform>%n точка,  </numerusform>
            <numerusform>%n точки,  </numerusform>
            <numerusform>%n точек,  </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n blocks</source>
        <translation>
            <numerusform>%n блок</numerusform>
            <numerusform>%n блока</numerusform>
            <numerusform>%n блоков</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n nodes</source>
        <translation>
            <numerusform>%n узел</numerusform>
            <numerusform>%n узла</numerusform>
            <numerusform>%n узлов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n polygons</source>
        <translation>
            <numerusform>%n полигон</numerusform>
            <numerusform>%n полигона</numerusform>
            <numerusform>%n полигонов</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>kestrane::MainWindowCommands</name>
    <message>
        <source>Geosoft [*.xyz] (*.xyz)</source>
        <translation>Geosoft [*.xyz] (*.xyz)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Kestrane data file [*.gm] (*.gm *.gmp *.zgmp)</source>
        <translation>Файл данных Kestrane [*.gm] (*.gm *.gmp *.zgmp)</translation>
    </message>
    <message>
        <source>Not enough memory for the command &quot;%1&quot;.</source>
        <translation>Недостаточно памяти для команды «%1».</translation>
    </message>
</context>
<context>
    <name>kestrane::MapServices</name>
    <message>
        <source>Elevations from the map service</source>
        <translation>Высоты из картографического сервиса</translation>
    </message>
    <message>
        <source>The map service changed no elevation.</source>
        <translation>Картографический сервис не изменил ни одной высоты.</translation>
    </message>
    <message>
        <source>Elevations of %1 stations changed.</source>
        <translation>Изменены высоты %1 пунктов.</translation>
    </message>
    <message>
        <source>The latitude must be degrees from -90 to 90.</source>
        <translation>Широта должна быть в градусах от -90 до 90.</translation>
    </message>
    <message>
        <source>The longitude must be degrees from -180 to 180.</source>
        <translation>Долгота должна быть в градусах от -180 до 180.</translation>
    </message>
    <message>
        <source>There is no active survey line.</source>
        <translation>Нет активного профиля.</translation>
    </message>
    <message>
        <source>The geomagnetic calculator needs an access key: set &quot;geomagkey&quot; in section [mapservices] of the settings file. Nothing was sent.</source>
        <translation>Геомагнитному калькулятору нужен ключ доступа: задайте «geomagkey» в разделе [mapservices] файла настроек. Ничего не отправлено.</translation>
    </message>
    <message>
        <source>Geomagnetic field</source>
        <translation>Геомагнитное поле</translation>
    </message>
    <message>
        <source>The geomagnetic field was read.</source>
        <translation>Геомагнитное поле получено.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Takes  actual  magnetic parameters  from website</source>
        <translation>Берёт  актуальные  параметры  магнитного поля  с веб-сайта</translation>
    </message>
</context>
<context>
    <name>kestrane::Messages</name>
    <message>
        <source>Set subtracted value</source>
        <translation>Задайте вычитаемое значение</translation>
    </message>
    <message>
        <source>Set substrated value</source>
        <translation>Задайте вычитаемое значение</translation>
    </message>
    <message>
        <source>Set window half size</source>
        <translation>Задайте полуширину окна</translation>
    </message>
    <message>
        <source>Set height if substrated field</source>
        <translation>Задайте высоту вычитаемого поля</translation>
    </message>
    <message>
        <source>Set smoothing radius</source>
        <translation>Задайте радиус сглаживания</translation>
    </message>
    <message>
        <source>Would you like to recalculate with another radius</source>
        <translation>Пересчитать с другим радиусом?</translation>
    </message>
    <message>
        <source>The density is not a number.</source>
        <translation>Плотность не является числом.</translation>
    </message>
    <message>
        <source>The equivalent layer needs at least two stations with data at different positions.</source>
        <translation>Для эквивалентного слоя нужны хотя бы две станции с данными в разных точках.</translation>
    </message>
    <message>
        <source>The equivalent layer could not be fitted to the data.</source>
        <translation>Не удалось подобрать эквивалентный слой к данным.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a height.</source>
        <translation>«%1» не является высотой.</translation>
    </message>
    <message>
        <source>The smoothing functions could not be fitted to the data.</source>
        <translation>Не удалось подобрать сглаживающие функции к данным.</translation>
    </message>
    <message>
        <source>Cannot delete %1: %2</source>
        <translation>Не удаётся удалить %1: %2</translation>
    </message>
    <message>
        <source>the main window could not be created</source>
        <translation>не удалось создать главное окно</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;.</source>
        <translation>Не удаётся открыть файл «%1».</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;.</source>
        <translation>Не удаётся прочитать файл «%1».</translation>
    </message>
    <message>
        <source>Not a colour scale file: &quot;%1&quot;.</source>
        <translation>Это не файл цветовой шкалы: «%1».</translation>
    </message>
    <message>
        <source>Unexpected end of file &quot;%1&quot;.</source>
        <translation>Неожиданный конец файла «%1».</translation>
    </message>
    <message>
        <source>Bad colour line in file &quot;%1&quot;.</source>
        <translation>Неверная строка цвета в файле «%1».</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;.</source>
        <translation>Не удаётся записать файл «%1».</translation>
    </message>
    <message>
        <source>Cannot start printing.</source>
        <translation>Не удаётся начать печать.</translation>
    </message>
    <message>
        <source>Printing failed.</source>
        <translation>Ошибка печати.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>«%1» не является допустимым целым числом</translation>
    </message>
    <message>
        <source>The magnetic field of the line is not set: the inclination, declination, intensity and azimuth are needed for the calculation.</source>
        <translation>Магнитное поле профиля не задано: для расчёта нужны наклонение, склонение, напряжённость и азимут.</translation>
    </message>
    <message>
        <source>The inversion cannot go on: the shown data do not depend on the inverted parameters.</source>
        <translation>Инверсию нельзя продолжить: показанные данные не зависят от подбираемых параметров.</translation>
    </message>
    <message>
        <source>The inversion engine has no survey or sensitivity matrix to work on.</source>
        <translation>У модуля инверсии нет съёмки или матрицы чувствительности.</translation>
    </message>
    <message>
        <source>The inversion needs at least two observed values of the active method.</source>
        <translation>Для инверсии нужны хотя бы два наблюдённых значения активного метода.</translation>
    </message>
    <message>
        <source>The inversion has no free cell to change: every cell of the mesh is fixed.</source>
        <translation>В инверсии нет свободных ячеек для изменения: все ячейки сетки закреплены.</translation>
    </message>
    <message>
        <source>The partner method&apos;s sensitivity matrix does not match the stations or the mesh.</source>
        <translation>Матрица чувствительности парного метода не соответствует пунктам или сетке.</translation>
    </message>
    <message>
        <source>The cell values do not match the mesh.</source>
        <translation>Значения ячеек не соответствуют сетке.</translation>
    </message>
    <message>
        <source>A polygon of the model refers to node %1, which does not exist.</source>
        <translation>Полигон модели ссылается на несуществующий узел %1.</translation>
    </message>
    <message>
        <source>The inversion system and its scales differ in size.</source>
        <translation>Размеры системы инверсии и её масштабов не совпадают.</translation>
    </message>
    <message>
        <source>The Jacobian product has fewer vectors than parameters.</source>
        <translation>В произведении с якобианом векторов меньше, чем параметров.</translation>
    </message>
    <message>
        <source>The Jacobian product has no partial sum for every worker.</source>
        <translation>В произведении с якобианом частичная сумма есть не у каждого потока.</translation>
    </message>
    <message>
        <source>The Jacobian columns are shorter than the partial sums.</source>
        <translation>Столбцы якобиана короче частичных сумм.</translation>
    </message>
    <message>
        <source>The Jacobian columns are longer than the summed vector.</source>
        <translation>Столбцы якобиана длиннее суммируемого вектора.</translation>
    </message>
    <message>
        <source>Unknown job of the inversion pool.</source>
        <translation>Неизвестное задание пула потоков инверсии.</translation>
    </message>
    <message>
        <source>Error in data file!</source>
        <translation>Ошибка в файле данных!</translation>
    </message>
    <message>
        <source>This kind of file cannot be opened.</source>
        <translation>Файлы этого типа открыть нельзя.</translation>
    </message>
    <message>
        <source>Unable to write to %1: %2</source>
        <translation>Не удаётся записать в %1: %2</translation>
    </message>
    <message>
        <source>The matrix of the linear system is not square.</source>
        <translation>Матрица системы линейных уравнений не квадратная.</translation>
    </message>
    <message>
        <source>The matrix of the linear system is not square or does not match its right-hand side.</source>
        <translation>Матрица системы линейных уравнений не квадратная или не соответствует правой части.</translation>
    </message>
    <message>
        <source>The factorised matrix does not match the right-hand side.</source>
        <translation>Разложенная матрица не соответствует правой части.</translation>
    </message>
    <message>
        <source>The spline table has fewer points than asked for.</source>
        <translation>В таблице сплайна меньше точек, чем запрошено.</translation>
    </message>
    <message>
        <source>A spline needs at least two points.</source>
        <translation>Для сплайна нужны хотя бы две точки.</translation>
    </message>
    <message>
        <source>The spline table holds a value that is not a number.</source>
        <translation>В таблице сплайна есть значение, не являющееся числом.</translation>
    </message>
    <message>
        <source>The spline table holds two points with the same position.</source>
        <translation>В таблице сплайна есть две точки с одинаковым положением.</translation>
    </message>
    <message>
        <source>The header line names no gravity or magnetic column.</source>
        <translation>В строке заголовка нет ни гравиметрического, ни магнитного столбца.</translation>
    </message>
    <message>
        <source>Cannot open the file &quot;%1&quot;.</source>
        <translation>Не удаётся открыть файл «%1».</translation>
    </message>
    <message>
        <source>Cannot read the file &quot;%1&quot;.</source>
        <translation>Не удаётся прочитать файл «%1».</translation>
    </message>
    <message>
        <source>Cannot write the file &quot;%1&quot;.</source>
        <translation>Не удаётся записать файл «%1».</translation>
    </message>
    <message>
        <source>The polygon property &quot;%1&quot; is not a number</source>
        <translation>Свойство полигона «%1» не является числом</translation>
    </message>
    <message>
        <source>The polygon property %1 is out of the integer range</source>
        <translation>Свойство полигона %1 выходит за пределы целых чисел</translation>
    </message>
    <message>
        <source>No station holds the field and both of its derivatives (groups of six stations or more are needed): Euler deconvolution found no solution.</source>
        <translation>Ни в одном пункте нет поля вместе с обеими его производными (нужны группы из шести пунктов и более): деконволюция Эйлера не нашла решения.</translation>
    </message>
    <message>
        <source>The field is the same at every station: Euler deconvolution found no solution.</source>
        <translation>Поле одинаково во всех пунктах: деконволюция Эйлера не нашла решения.</translation>
    </message>
    <message>
        <source>Start inversion</source>
        <translation>Запустить инверсию</translation>
    </message>
    <message>
        <source>Jacobian calculation...</source>
        <translation>Расчёт якобиана...</translation>
    </message>
    <message>
        <source>System building...</source>
        <translation>Построение системы...</translation>
    </message>
    <message>
        <source>Smoothing factor optimization...</source>
        <translation>Подбор коэффициента сглаживания...</translation>
    </message>
    <message>
        <source>Model updating...</source>
        <translation>Обновление модели...</translation>
    </message>
    <message>
        <source>Done...</source>
        <translation>Готово...</translation>
    </message>
    <message>
        <source>No blocks assigned!</source>
        <translation>Блоки не заданы!</translation>
    </message>
    <message>
        <source>During inversion, parameters went out of range. Change range for better RMS</source>
        <translation>Во время инверсии параметры вышли за пределы диапазона. Измените диапазон для лучшей СКО</translation>
    </message>
    <message>
        <source>Constructing flatness filter</source>
        <translation>Построение сглаживающего фильтра</translation>
    </message>
    <message>
        <source>Flatness filter done</source>
        <translation>Сглаживающий фильтр построен</translation>
    </message>
    <message>
        <source>Stop inversion</source>
        <translation>Остановить инверсию</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;: it is a folder.</source>
        <translation>Не удаётся прочитать файл «%1»: это папка.</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;: it is a pipe, a device or a socket, not a file.</source>
        <translation>Не удаётся прочитать файл «%1»: это канал, устройство или сокет, а не файл.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a level file.</source>
        <translation>Файл «%1» слишком велик для файла уровней.</translation>
    </message>
    <message>
        <source>Receiver %1 of the sounding cannot be computed: transmitter kind %2 is unknown.</source>
        <translation>Приёмник %1 зондирования нельзя рассчитать: неизвестный тип источника %2.</translation>
    </message>
    <message>
        <source>Receiver %1 of the sounding cannot be computed: receiver kind %2 is unknown.</source>
        <translation>Приёмник %1 зондирования нельзя рассчитать: неизвестный тип приёмника %2.</translation>
    </message>
    <message>
        <source>Receiver %1 of the sounding cannot be computed: an electric dipole gives no vertical magnetic field to loop or coil receivers.</source>
        <translation>Приёмник %1 зондирования нельзя рассчитать: электрический диполь не даёт вертикального магнитного поля для приёмных петель и катушек.</translation>
    </message>
    <message>
        <source>Receiver %1 of the sounding cannot be computed: a horizontal magnetic dipole gives no electric field to electric receivers.</source>
        <translation>Приёмник %1 зондирования нельзя рассчитать: горизонтальный магнитный диполь не даёт электрического поля для электрических приёмников.</translation>
    </message>
    <message>
        <source>The sounding&apos;s layered model has no layers.</source>
        <translation>В слоистой модели зондирования нет слоёв.</translation>
    </message>
    <message>
        <source>Layer resistivities must be positive numbers.</source>
        <translation>Сопротивления слоёв должны быть положительными числами.</translation>
    </message>
    <message>
        <source>The sounding&apos;s layered model lacks layer thicknesses.</source>
        <translation>В слоистой модели зондирования не хватает мощностей слоёв.</translation>
    </message>
    <message>
        <source>Layer thicknesses must not be negative.</source>
        <translation>Мощности слоёв не должны быть отрицательными.</translation>
    </message>
    <message>
        <source>Transmitter and receiver heights must not be negative.</source>
        <translation>Высоты источника и приёмника не должны быть отрицательными.</translation>
    </message>
    <message>
        <source>Periods must be positive numbers.</source>
        <translation>Периоды должны быть положительными числами.</translation>
    </message>
    <message>
        <source>The project could not be compressed.</source>
        <translation>Не удалось сжать проект.</translation>
    </message>
    <message>
        <source>The compressed project could not be unpacked.</source>
        <translation>Не удалось распаковать сжатый проект.</translation>
    </message>
    <message>
        <source>The compressed project is too large to open.</source>
        <translation>Сжатый проект слишком велик, чтобы его открыть.</translation>
    </message>
    <message>
        <source>The compressed project is truncated.</source>
        <translation>Сжатый проект обрезан.</translation>
    </message>
    <message>
        <source>The compressed project is damaged (%1).</source>
        <translation>Сжатый проект повреждён (%1).</translation>
    </message>
    <message>
        <source>The compressed project is damaged (zlib error %1).</source>
        <translation>Сжатый проект повреждён (ошибка zlib %1).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a corrupt or truncated project.</source>
        <translation>«%1» — повреждённый или обрезанный проект.</translation>
    </message>
    <message>
        <source>Corrupt or truncated project.</source>
        <translation>Повреждённый или обрезанный проект.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: %2</source>
        <translation>«%1»: %2</translation>
    </message>
    <message>
        <source>The inversion gives a misfit that is not a number; it stops with the model of the previous iteration.</source>
        <translation>Инверсия дала невязку, которая не является числом; она остановлена с моделью предыдущей итерации.</translation>
    </message>
    <message>
        <source>The line is too large for a mesh model: %1 stations × %2 cells needs %3.</source>
        <translation>Профиль слишком велик для сеточной модели: %1 пунктов × %2 ячеек требуют %3.</translation>
    </message>
    <message>
        <source>The calculated field is not a number at the station at %1 m: the model or the line&apos;s settings hold a value out of range.</source>
        <translation>Вычисленное поле не является числом в пункте на %1 м: в модели или в настройках профиля есть значение вне допустимого диапазона.</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>профиль %1</translation>
    </message>
    <message>
        <source>%1 of the %2 values of line %3</source>
        <translation>%1 из %2 значений профиля %3</translation>
    </message>
    <message>
        <source>&quot;%1&quot; left these observed values as they were, having no calculated values for them: %2. &quot;%3&quot; calculates the values of the active line.</source>
        <translation>Команда «%1» оставила эти наблюдённые значения без изменений, так как для них нет вычисленных значений: %2. «%3» вычисляет значения активного профиля.</translation>
    </message>
    <message>
        <source>The line %1 gets no mesh model: %2; a mesh axis has at most %3 nodes.</source>
        <translation>Профиль %1 не получает сеточной модели: %2; по оси сетки допускается не более %3 узлов.</translation>
    </message>
    <message>
        <source>No active line</source>
        <translation>Нет активного профиля</translation>
    </message>
    <message>
        <source>Not a number: %1</source>
        <translation>Не число: %1</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a polygon file.</source>
        <translation>Файл «%1» слишком велик для файла полигонов.</translation>
    </message>
    <message>
        <source>The polygon model in the file is damaged: %1 holds too few numbers.</source>
        <translation>Полигональная модель в файле повреждена: в строке «%1» слишком мало чисел.</translation>
    </message>
    <message>
        <source>The polygon model in the file is damaged: %1 is missing.</source>
        <translation>Полигональная модель в файле повреждена: нет значения «%1».</translation>
    </message>
    <message>
        <source>The polygon model in the file is damaged: %1 %2 does not match the lines that follow.</source>
        <translation>Полигональная модель в файле повреждена: %1 %2 не соответствует следующим строкам.</translation>
    </message>
    <message>
        <source>The polygon model in the file is damaged: %1.</source>
        <translation>Полигональная модель в файле повреждена: %1.</translation>
    </message>
    <message>
        <source>The polygon model in the file is damaged: it ends before %1.</source>
        <translation>Полигональная модель в файле повреждена: файл заканчивается раньше, чем «%1».</translation>
    </message>
    <message>
        <source>The polygon model in the file is damaged: the end line is missing.</source>
        <translation>Полигональная модель в файле повреждена: нет завершающей строки.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; holds no polygon model.</source>
        <translation>Файл «%1» не содержит полигональной модели.</translation>
    </message>
    <message>
        <source>The polygon model in the file is damaged: the box lies beyond any section.</source>
        <translation>Полигональная модель в файле повреждена: её рамка лежит за пределами любого разреза.</translation>
    </message>
    <message>
        <source>The file holds fewer than two data rows, or none with a gravity or magnetic value.</source>
        <translation>В файле меньше двух строк данных или нет ни одной строки со значением гравитационного или магнитного поля.</translation>
    </message>
    <message>
        <source>The polygon model is damaged: %1.</source>
        <translation>Полигональная модель повреждена: %1.</translation>
    </message>
    <message>
        <source>Unknown value scale %1.</source>
        <translation>Неизвестная шкала значений %1.</translation>
    </message>
    <message>
        <source>No data row carries a usable line number, so the file gives no survey line.</source>
        <translation>Ни в одной строке данных нет пригодного номера профиля, поэтому файл не даёт ни одного профиля.</translation>
    </message>
    <message>
        <source>Reading the data file was stopped.</source>
        <translation>Чтение файла данных остановлено.</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <source>y</source>
        <translation>y</translation>
    </message>
    <message>
        <source>position</source>
        <translation>положение</translation>
    </message>
    <message>
        <source>elevation (z)</source>
        <translation>высота (z)</translation>
    </message>
    <message>
        <source>gravity sensor height</source>
        <translation>высота гравиметрического датчика</translation>
    </message>
    <message>
        <source>magnetic sensor height</source>
        <translation>высота магнитного датчика</translation>
    </message>
    <message>
        <source>Line %1 of the file: the %2 %3 m lies outside the physical range of -%4 to %4 m.</source>
        <translation>Строка %1 файла: %2 %3 м лежит вне физического диапазона от -%4 до %4 м.</translation>
    </message>
    <message>
        <source>topography position</source>
        <translation>положение точки рельефа</translation>
    </message>
    <message>
        <source>topography x</source>
        <translation>x точки рельефа</translation>
    </message>
    <message>
        <source>topography y</source>
        <translation>y точки рельефа</translation>
    </message>
    <message>
        <source>topography elevation</source>
        <translation>высота рельефа</translation>
    </message>
    <message>
        <source>The mesh settings give no mesh: %1; a mesh axis has at most %2 nodes. The line keeps its mesh.</source>
        <translation>Настройки сетки не дают сетки: %1; по оси сетки не более %2 узлов. Профиль сохраняет свою сетку.</translation>
    </message>
    <message>
        <source>The mesh settings give fewer than two nodes on an axis. The line keeps its mesh.</source>
        <translation>Настройки сетки дают меньше двух узлов по оси. Профиль сохраняет свою сетку.</translation>
    </message>
    <message>
        <source>The layers file ends early, at line %1 inside layer %2: the layers above it were loaded, the others keep their values.</source>
        <translation>Файл слоёв обрывается в строке %1 внутри слоя %2: слои выше загружены, остальные сохраняют свои значения.</translation>
    </message>
    <message>
        <source>The layers file is damaged at line %1 inside layer %2: the layers above it were loaded, the others keep their values.</source>
        <translation>Файл слоёв повреждён в строке %1 внутри слоя %2: слои выше загружены, остальные сохраняют свои значения.</translation>
    </message>
    <message>
        <source>The layers file is damaged at line %1: the model keeps its values.</source>
        <translation>Файл слоёв повреждён в строке %1: модель сохраняет свои значения.</translation>
    </message>
    <message>
        <source>Layers can be loaded only onto a layered model of at least two layers.</source>
        <translation>Слои можно загрузить только в слоистую модель не менее чем из двух слоёв.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large to open.</source>
        <translation>Файл «%1» слишком велик, чтобы его открыть.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; holds %2: opening it needs about %3 of memory, more than the %4 the program may use.</source>
        <translation>Файл «%1» занимает %2: для его открытия нужно около %3 памяти, больше, чем %4, доступные программе.</translation>
    </message>
    <message>
        <source>The file holds NUL bytes, which no text file holds: it is not a data file.</source>
        <translation>В файле есть нулевые байты, которых не бывает в текстовых файлах: это не файл данных.</translation>
    </message>
    <message>
        <source>The project &quot;%1&quot; is too large to open.</source>
        <translation>Проект «%1» слишком велик, чтобы его открыть.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a topography file.</source>
        <translation>Файл «%1» слишком велик для файла рельефа.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a sounding file.</source>
        <translation>Файл «%1» слишком велик для файла зондирований.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a borehole file.</source>
        <translation>Файл «%1» слишком велик для файла скважин.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a section file.</source>
        <translation>Файл «%1» слишком велик для файла разреза.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not a section file.</source>
        <translation>Файл «%1» не является файлом разреза.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a colour scale file.</source>
        <translation>Файл «%1» слишком велик для файла цветовой шкалы.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; is too large.</source>
        <translation>Рисунок «%1» слишком велик.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; cannot be read.</source>
        <translation>Не удаётся прочитать рисунок «%1».</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a coordinates file.</source>
        <translation>Файл «%1» слишком велик для файла координат.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a layers file.</source>
        <translation>Файл «%1» слишком велик для файла слоёв.</translation>
    </message>
    <message>
        <source>Laying out survey lines</source>
        <translation>Размещение профилей</translation>
    </message>
    <message>
        <source>Reading the data file</source>
        <translation>Чтение файла данных</translation>
    </message>
    <message>
        <source>Building survey lines</source>
        <translation>Построение профилей</translation>
    </message>
    <message>
        <source>The stations&apos; plan coordinates are not UTM metres of zone %1: nothing was asked.</source>
        <translation>Плановые координаты пунктов не являются метрами UTM зоны %1: запрос не отправлен.</translation>
    </message>
    <message>
        <source>The answer of %1 holds no field values.</source>
        <translation>Ответ %1 не содержит значений поля.</translation>
    </message>
    <message>
        <source>The map service needs an access key: enter it with &quot;Bing maps api_key&quot; (setting &quot;apikey&quot;). Nothing was sent.</source>
        <translation>Картографическому сервису нужен ключ доступа: введите его через «Bing maps api_key» (настройка «apikey»). Ничего не отправлено.</translation>
    </message>
    <message>
        <source>The request to %1 was cancelled.</source>
        <translation>Запрос к %1 отменён.</translation>
    </message>
    <message>
        <source>The answer of %1 is larger than expected.</source>
        <translation>Ответ %1 больше ожидаемого.</translation>
    </message>
    <message>
        <source>%1 answered with HTTP status %2.</source>
        <translation>%1 ответил с HTTP-статусом %2.</translation>
    </message>
    <message>
        <source>%1 cannot be reached or did not answer in time.</source>
        <translation>%1 недоступен или не ответил вовремя.</translation>
    </message>
    <message>
        <source>The service address &quot;%1&quot; is not an https address.</source>
        <translation>Адрес сервиса «%1» не является адресом https.</translation>
    </message>
    <message>
        <source>The map service has no map of this area.</source>
        <translation>У картографического сервиса нет карты этой области.</translation>
    </message>
    <message>
        <source>%1 answered without elevations.</source>
        <translation>%1 ответил без высот.</translation>
    </message>
    <message>
        <source>%1 first-arrival picks are reached by no ray and are left out of the inversion.</source>
        <translation>%1 времён первых вступлений не достигнуты ни одним лучом и исключены из инверсии.</translation>
    </message>
    <message>
        <source>The SRT file has no header line naming the sx and rx columns, or no rows after it.</source>
        <translation>В файле SRT нет строки заголовка со столбцами sx и rx или после неё нет строк.</translation>
    </message>
    <message>
        <source>The SRT file&apos;s header names no shot position, receiver position or time column.</source>
        <translation>В заголовке файла SRT нет столбца положения пункта взрыва, положения приёмника или времени.</translation>
    </message>
    <message>
        <source>Set horizontal shift,m</source>
        <translation>Задайте горизонтальный сдвиг, м</translation>
    </message>
    <message>
        <source>The SRT file has fewer than three picks within the mesh.</source>
        <translation>В файле SRT меньше трёх времён вступлений в пределах сетки.</translation>
    </message>
    <message>
        <source>Lines of the file %1 that could not be read: %2 (file line %3). A line without a number in each column of the header is left out.</source>
        <translation>Строки файла %1, которые не удалось прочитать: %2 (строка файла %3). Строка, в которой нет числа в каждом столбце заголовка, пропускается.</translation>
    </message>
    <message>
        <source>Stations of the file %1 whose resistivities or phases do not match their periods in number: %2 (station at file line %3). Values beyond a station&apos;s last period are left out; periods beyond its last value have none.</source>
        <translation>Станции файла %1, у которых число сопротивлений или фаз не совпадает с числом периодов: %2 (станция в строке файла %3). Значения после последнего периода станции пропускаются; периоды после её последнего значения остаются без значений.</translation>
    </message>
    <message>
        <source>Lines of the file %1 that could not be read: %2 (file lines %3). A line without a number in each column of the header is left out.</source>
        <translation>Строки файла %1, которые не удалось прочитать: %2 (строки файла %3). Строка, в которой нет числа в каждом столбце заголовка, пропускается.</translation>
    </message>
    <message>
        <source>Stations of the file %1 whose resistivities or phases do not match their periods in number: %2 (stations at file lines %3). Values beyond a station&apos;s last period are left out; periods beyond its last value have none.</source>
        <translation>Станции файла %1, у которых число сопротивлений или фаз не совпадает с числом периодов: %2 (станции в строках файла %3). Значения после последнего периода станции пропускаются; периоды после её последнего значения остаются без значений.</translation>
    </message>
    <message>
        <source>Damaged borehole file.</source>
        <translation>Файл скважин повреждён.</translation>
    </message>
    <message>
        <source>Borehole &quot;%1&quot;: values that are not positive have no logarithm and are left out.</source>
        <translation>Скважина &quot;%1&quot;: неположительные значения не имеют логарифма и пропущены.</translation>
    </message>
    <message>
        <source>The borehole file holds lengths in other units: the boreholes were not added.</source>
        <translation>В файле скважин длины заданы в других единицах: скважины не добавлены.</translation>
    </message>
    <message>
        <source>Data files named in the borehole list that were not found: %1 (%2). Their boreholes were left out.</source>
        <translation>Файлы данных из списка скважин, которые не найдены: %1 (%2). Их скважины пропущены.</translation>
    </message>
    <message>
        <source>The boundary file ends in the middle of a boundary.</source>
        <translation>Файл границ обрывается посреди границы.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a boundary file.</source>
        <translation>Файл &quot;%1&quot; слишком велик для файла границ.</translation>
    </message>
    <message>
        <source>layered SRT needs at least two layers</source>
        <translation>для слоистой сейсмотомографии нужно не меньше двух слоёв</translation>
    </message>
    <message>
        <source>The first layer boundary of the layered SRT model needs at least two nodes in ascending x.</source>
        <translation>Первой границе слоёв сейсмической модели нужно не меньше двух узлов с возрастающим x.</translation>
    </message>
    <message>
        <source>Every layer boundary of the layered SRT model needs as many nodes as the first.</source>
        <translation>У каждой границы слоёв сейсмической модели должно быть столько же узлов, сколько у первой.</translation>
    </message>
    <message>
        <source>Every layer of the layered SRT model needs at least one velocity.</source>
        <translation>Каждому слою сейсмической модели нужна хотя бы одна скорость.</translation>
    </message>
    <message>
        <source>Combination mode %1 of a sounding cannot be computed in the layered inversion.</source>
        <translation>Режим комбинирования %1 зондирования не может быть рассчитан в слоистой инверсии.</translation>
    </message>
    <message>
        <source>A sounding of combination mode %1 needs at least %2 receivers.</source>
        <translation>Для зондирования с режимом комбинирования %1 нужно не меньше %2 приёмников.</translation>
    </message>
    <message>
        <source>Layer boundaries cross at a TEM station: the negative thicknesses were taken as 0.</source>
        <translation>Границы слоёв пересекаются в точке ЗСБ: отрицательные мощности приняты равными 0.</translation>
    </message>
    <message>
        <source>There is no such TEM station.</source>
        <translation>Такой точки ЗСБ нет.</translation>
    </message>
    <message>
        <source>The SEG-Y file ends inside trace %1, which declares %2 samples.</source>
        <translation>Файл SEG-Y обрывается внутри трассы %1, в которой заявлено отсчётов: %2.</translation>
    </message>
    <message>
        <source>The file is too short for a SEG-Y file: it ends inside its headers.</source>
        <translation>Файл слишком короткий для файла SEG-Y: он обрывается внутри заголовков.</translation>
    </message>
    <message>
        <source>The SEG-Y sample format %1 cannot be read; formats 1 (IBM float), 2, 3 (integers) and 5 (IEEE float) can.</source>
        <translation>Формат отсчётов SEG-Y %1 не читается; читаются форматы 1 (IBM float), 2, 3 (целые) и 5 (IEEE float).</translation>
    </message>
    <message>
        <source>The SEG-Y file cannot be read.</source>
        <translation>Файл SEG-Y не удаётся прочитать.</translation>
    </message>
    <message>
        <source>The SEG-Y file holds fewer than two traces with samples.</source>
        <translation>В файле SEG-Y меньше двух трасс с отсчётами.</translation>
    </message>
    <message>
        <source>The first trace of the SEG-Y file holds fewer than two samples.</source>
        <translation>Первая трасса файла SEG-Y содержит меньше двух отсчётов.</translation>
    </message>
    <message>
        <source>The drawing holds too many entities.</source>
        <translation>Чертёж содержит слишком много объектов.</translation>
    </message>
    <message>
        <source>The file holds no drawing that can be shown.</source>
        <translation>Файл не содержит чертежа, который можно показать.</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>Файл не удаётся прочитать.</translation>
    </message>
    <message>
        <source>The equivalent layer cannot be used with sensors below the surface.</source>
        <translation>Эквивалентный слой нельзя применять при датчиках ниже поверхности.</translation>
    </message>
    <message>
        <source>The equivalent layer needs at least four stations with data.</source>
        <translation>Для эквивалентного слоя нужно не менее четырёх пунктов с данными.</translation>
    </message>
    <message>
        <source>The line has no magnetic field settings.</source>
        <translation>У профиля нет параметров магнитного поля.</translation>
    </message>
    <message>
        <source>Set equivalent layer depth, m</source>
        <translation>Задайте глубину эквивалентного слоя, м</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a depth.</source>
        <translation>«%1» не является глубиной.</translation>
    </message>
    <message>
        <source>The model file is damaged at line %1: the model keeps its values.</source>
        <translation>Файл модели повреждён в строке %1: модель сохраняет свои значения.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a model file.</source>
        <translation>Файл &quot;%1&quot; слишком велик для файла модели.</translation>
    </message>
    <message>
        <source>The model file holds no usable mesh: the model keeps its values.</source>
        <translation>В файле модели нет пригодной сетки: модель сохраняет свои значения.</translation>
    </message>
    <message>
        <source>The output scales must be numbers above 0.</source>
        <translation>Масштабы вывода должны быть числами больше 0.</translation>
    </message>
    <message>
        <source>The 3D viewer project file is damaged at line %1: the rows stay as they were.</source>
        <translation>Файл проекта 3D-просмотра повреждён в строке %1: строки остались прежними.</translation>
    </message>
    <message>
        <source>File not found %1</source>
        <translation>Файл не найден %1</translation>
    </message>
    <message>
        <source>The table &quot;%1&quot; is too large to import.</source>
        <translation>Таблица &quot;%1&quot; слишком велика для импорта.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a readable .xlsx workbook.</source>
        <translation>&quot;%1&quot; не является читаемой книгой .xlsx.</translation>
    </message>
    <message>
        <source>The workbook &quot;%1&quot; is too large to import.</source>
        <translation>Книга &quot;%1&quot; слишком велика для импорта.</translation>
    </message>
    <message>
        <source>The table is too large: more than %1 cells.</source>
        <translation>Таблица слишком велика: больше %1 ячеек.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large for a topography table.</source>
        <translation>Файл &quot;%1&quot; слишком велик для таблицы рельефа.</translation>
    </message>
    <message>
        <source>No section is shown.</source>
        <translation>Разрез не показан.</translation>
    </message>
    <message>
        <source>The section has no picture to save.</source>
        <translation>У разреза нет изображения для сохранения.</translation>
    </message>
    <message>
        <source>The picture&apos;s scales and resolution must be numbers above 0 (Picture settings).</source>
        <translation>Масштабы и разрешение изображения должны быть числами больше 0 (Настройки изображения).</translation>
    </message>
    <message>
        <source>The picture would be %1 x %2 pixels; at most %3 pixels a side can be saved. Choose other scales or a lower resolution.</source>
        <translation>Изображение имело бы размер %1 x %2 пикселей; сохранить можно не более %3 пикселей по стороне. Выберите другие масштабы или меньшее разрешение.</translation>
    </message>
    <message>
        <source>The model has no cells to export.</source>
        <translation>В модели нет ячеек для экспорта.</translation>
    </message>
    <message>
        <source>The depth step must be a positive number.</source>
        <translation>Шаг по глубине должен быть положительным числом.</translation>
    </message>
    <message>
        <source>The model has more X nodes than a SEG-Y file can hold (%1).</source>
        <translation>В модели больше узлов по X, чем вмещает файл SEG-Y (%1).</translation>
    </message>
    <message>
        <source>The depth step is too small: the traces would need more than %1 samples. Choose a larger step.</source>
        <translation>Шаг по глубине слишком мал: трассам потребовалось бы более %1 отсчётов. Выберите больший шаг.</translation>
    </message>
    <message>
        <source>Layer boundaries cross at an MT station: the negative thicknesses were taken as 0.</source>
        <translation>Границы слоёв пересекаются в точке МТЗ: отрицательные мощности приняты равными 0.</translation>
    </message>
    <message>
        <source>The VES reading of the station at %1 m with AB/2 = %2 m has no finite geometric factor (MN = 0 or an electrode on another) and was left out.</source>
        <translation>Отсчёт ВЭЗ точки на %1 м с AB/2 = %2 м не имеет конечного геометрического коэффициента (MN = 0 или электрод на другом электроде) и исключён.</translation>
    </message>
    <message>
        <source>Layer boundaries cross at a VES station: the negative thicknesses were taken as 0.</source>
        <translation>Границы слоёв пересекаются в точке ВЭЗ: отрицательные мощности приняты равными 0.</translation>
    </message>
    <message>
        <source>%1 data were left out of the inversion: values compared by their logarithm that are 0 or negative, or seismic receivers at their shot.</source>
        <translation>%1 данных исключены из инверсии: значения, сравниваемые по логарифму, равные 0 или отрицательные, или сейсмоприёмники в точке взрыва.</translation>
    </message>
    <message>
        <source>The layered model has no free parameter for the chosen methods: nothing to invert.</source>
        <translation>У слоистой модели нет свободных параметров для выбранных методов: инвертировать нечего.</translation>
    </message>
    <message>
        <source>The data do not depend on any free parameter of the layered model: nothing to invert.</source>
        <translation>Данные не зависят ни от одного свободного параметра слоистой модели: инвертировать нечего.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not a table.</source>
        <translation>Файл &quot;%1&quot; не является таблицей.</translation>
    </message>
    <message>
        <source>Cannot record the video: %1 (%2).</source>
        <translation>Не удаётся записать видео: %1 (%2).</translation>
    </message>
    <message>
        <source>Cannot record the video: a picture of %1 × %2 pixels is too small.</source>
        <translation>Не удаётся записать видео: изображение %1 × %2 пикселей слишком мало.</translation>
    </message>
    <message>
        <source>Cannot record the video: the file &quot;%1&quot; cannot be created (%2).</source>
        <translation>Не удаётся записать видео: не удаётся создать файл &quot;%1&quot; (%2).</translation>
    </message>
    <message>
        <source>Cannot record the video: no file is open.</source>
        <translation>Не удаётся записать видео: файл не открыт.</translation>
    </message>
    <message>
        <source>Not a plain file name: %1</source>
        <translation>Это не простое имя файла: %1</translation>
    </message>
    <message>
        <source>The hand-over folder %1 does not exist.</source>
        <translation>Папка для передачи %1 не существует.</translation>
    </message>
    <message>
        <source>Choose a hand-over folder other than the program&apos;s folder %1.</source>
        <translation>Выберите для передачи папку, отличную от папки программы %1.</translation>
    </message>
    <message>
        <source>There is no mesh model to export.</source>
        <translation>Нет сеточной модели для экспорта.</translation>
    </message>
    <message>
        <source>Set weight for SRT data</source>
        <translation>Вес данных МПВ</translation>
    </message>
    <message>
        <source>Set weight for TDEM data</source>
        <translation>Вес данных ЗСБ</translation>
    </message>
    <message>
        <source>Set weight for VES data</source>
        <translation>Вес данных ВЭЗ</translation>
    </message>
    <message>
        <source>Set weight for MT data</source>
        <translation>Вес данных МТЗ</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number: the weight stays %2.</source>
        <translation>«%1» не является числом: вес остаётся %2.</translation>
    </message>
    <message>
        <source>Choose one TDF file</source>
        <translation>Выберите один файл TDF</translation>
    </message>
    <message>
        <source>The sounding &quot;%1&quot; was left out: an electric dipole cannot be computed with a loop or coil receiver.</source>
        <translation>Зондирование «%1» пропущено: электрический диполь не рассчитывается с петлёй или индукционным датчиком.</translation>
    </message>
    <message>
        <source>The grounded-wire sounding &quot;%1&quot; in &quot;%2&quot; was left out: only loop soundings can be computed.</source>
        <translation>Зондирование с заземлённой линией «%1» в «%2» пропущено: рассчитываются только петлевые зондирования.</translation>
    </message>
    <message>
        <source>The sounding &quot;%1&quot; in &quot;%2&quot; names no voltage units: its values were read as volts.</source>
        <translation>В зондировании «%1» в «%2» не указаны единицы напряжения: значения прочитаны в вольтах.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; holds no soundings.</source>
        <translation>Файл «%1» не содержит зондирований.</translation>
    </message>
    <message>
        <source>The picture could not be encoded.</source>
        <translation>Рисунок не удалось закодировать.</translation>
    </message>
    <message>
        <source>Unpacking the project</source>
        <translation>Распаковка проекта</translation>
    </message>
    <message>
        <source>Opening the project was stopped.</source>
        <translation>Открытие проекта прервано.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a corrupt project: a mesh stored for the line %2 cannot be used: %3.</source>
        <translation>«%1» — повреждённый проект: сохранённую сетку профиля %2 нельзя использовать: %3.</translation>
    </message>
    <message>
        <source>Corrupt project: a mesh stored for the line %1 cannot be used: %2.</source>
        <translation>Повреждённый проект: сохранённую сетку профиля %1 нельзя использовать: %2.</translation>
    </message>
    <message>
        <source>There is not enough memory to open &quot;%1&quot;.</source>
        <translation>Недостаточно памяти, чтобы открыть «%1».</translation>
    </message>
    <message>
        <source>There is not enough memory to open the project.</source>
        <translation>Недостаточно памяти, чтобы открыть проект.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a readable .xls workbook.</source>
        <translation>&quot;%1&quot; не является читаемой книгой .xls.</translation>
    </message>
    <message>
        <source>The workbook &quot;%1&quot; is protected by a password. Save it without one and import that file.</source>
        <translation>Книга &quot;%1&quot; защищена паролем. Сохраните её без пароля и импортируйте этот файл.</translation>
    </message>
    <message>
        <source>Reading the workbook &quot;%1&quot; takes too long. Save it as .xlsx and import that file.</source>
        <translation>Чтение книги &quot;%1&quot; занимает слишком много времени. Сохраните её как .xlsx и импортируйте этот файл.</translation>
    </message>
    <message>
        <source>The workbook &quot;%1&quot; does not hold the results of the formulas in cells %2 in a form that can be read. Save it as .xlsx and import that file.</source>
        <translation>Книга &quot;%1&quot; не хранит результаты формул в ячейках %2 в читаемом виде. Сохраните её как .xlsx и импортируйте этот файл.</translation>
    </message>
    <message>
        <source>The workbook &quot;%1&quot; cannot be read now: no process could be started for it.</source>
        <translation>Книгу &quot;%1&quot; сейчас нельзя прочитать: для неё не удалось запустить процесс.</translation>
    </message>
    <message>
        <source>No table of numbers was found in &quot;%1&quot;: the columns must be separated by blanks, tabs or commas.</source>
        <translation>В файле &quot;%1&quot; не найдена таблица чисел: столбцы должны разделяться пробелами, табуляцией или запятыми.</translation>
    </message>
    <message>
        <source>The plan locations of these stations lie far off the active line: %1. Check their positions in the station table.</source>
        <translation>Плановые координаты этих станций лежат далеко от активного профиля: %1. Проверьте их положения в таблице станций.</translation>
    </message>
    <message>
        <source>No further decrease of misfit</source>
        <translation>Невязка больше не уменьшается</translation>
    </message>
    <message>
        <source>A height of %1 m puts stations at or below the equivalent layer: the height must be above %2 m.</source>
        <translation>Высота %1 м опускает пункты на эквивалентный слой или ниже него: высота должна быть больше %2 м.</translation>
    </message>
    <message>
        <source>The depth %1 m gives no stable fit, try another depth?</source>
        <translation>Глубина %1 м не даёт устойчивого подбора, попробовать другую глубину?</translation>
    </message>
    <message>
        <source>Approximate misfit is %1, try another depth?</source>
        <translation>Приблизительная невязка %1, попробовать другую глубину?</translation>
    </message>
</context>
<context>
    <name>kestrane::MinMaxDialog</name>
    <message>
        <source>Set minimal value</source>
        <translation>Задайте минимальное значение</translation>
    </message>
    <message>
        <source>Set maximal value</source>
        <translation>Задайте максимальное значение</translation>
    </message>
</context>
<context>
    <name>kestrane::ModelExports</name>
    <message>
        <source>Export to Excel</source>
        <translation>Экспорт в Excel</translation>
    </message>
    <message>
        <source>Excel files</source>
        <translation>Файлы Excel</translation>
    </message>
    <message>
        <source>Would you like create grayscale image?</source>
        <translation>Создать изображение в оттенках серого?</translation>
    </message>
</context>
<context>
    <name>kestrane::NodeDialog</name>
    <message>
        <source>Node</source>
        <translation>Узел</translation>
    </message>
    <message>
        <source>  X position, m</source>
        <translation>  Положение X, м</translation>
    </message>
    <message>
        <source>  Z position, m</source>
        <translation>  Положение Z, м</translation>
    </message>
    <message>
        <source> Radius, m</source>
        <translation> Радиус, м</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>Фиксировать</translation>
    </message>
    <message>
        <source>Fixed in inversion</source>
        <translation>Фиксирован при инверсии</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Enter a number.</source>
        <translation>Введите число.</translation>
    </message>
</context>
<context>
    <name>kestrane::OnlineServices</name>
    <message>
        <source>Problem with connection to server</source>
        <translation>Проблема соединения с сервером</translation>
    </message>
    <message>
        <source>Would you like to download lastest version?</source>
        <translation>Загрузить последнюю версию?</translation>
    </message>
    <message>
        <source>Last version : </source>
        <translation>Последняя версия : </translation>
    </message>
    <message>
        <source>No email!</source>
        <translation>Нет адреса электронной почты!</translation>
    </message>
    <message>
        <source>The message could not be sent.</source>
        <translation>Сообщение не удалось отправить.</translation>
    </message>
</context>
<context>
    <name>kestrane::OpenMessages</name>
    <message>
        <source>%1, line %2</source>
        <translation>%1, строка %2</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1, строка %2: %3</translation>
    </message>
    <message>
        <source>File not found: %1</source>
        <translation>Файл не найден: %1</translation>
    </message>
    <message>
        <source>%1 is a folder, not a data file.</source>
        <translation>%1 — папка, а не файл данных.</translation>
    </message>
    <message>
        <source>file line %1</source>
        <translation>строка файла %1</translation>
    </message>
    <message>
        <source>file lines %1</source>
        <translation>строки файла %1</translation>
    </message>
    <message>
        <source>Values of the file %1 that could not be read: %2 (%3). A value that is not a number is read as missing; a row with too few values is left out.</source>
        <translation>Значения файла %1, которые не удалось прочитать: %2 (%3). Значение, которое не является числом, читается как отсутствующее; строка, в которой не хватает значений, пропускается.</translation>
    </message>
</context>
<context>
    <name>kestrane::ParameterPicker</name>
    <message>
        <source>Parameters</source>
        <translation>Параметры</translation>
    </message>
</context>
<context>
    <name>kestrane::PatternPicker</name>
    <message>
        <source>Pattern</source>
        <translation>Заливка</translation>
    </message>
    <message>
        <source>Color...</source>
        <translation>Цвет...</translation>
    </message>
</context>
<context>
    <name>kestrane::PlanGraphs</name>
    <message>
        <source>Y, m</source>
        <translation>Y, м</translation>
    </message>
    <message>
        <source>X, m</source>
        <translation>X, м</translation>
    </message>
</context>
<context>
    <name>kestrane::Progress</name>
    <message>
        <source>Smoothing factor optimize Iter </source>
        <translation>Оптимизация фактора сглаживания, итерация </translation>
    </message>
    <message>
        <source>Constructing flatness filter</source>
        <translation>Построение фильтра гладкости</translation>
    </message>
    <message>
        <source>Forward matrix calculation </source>
        <translation>Расчёт матрицы прямой задачи </translation>
    </message>
    <message>
        <source>Flatness filter done</source>
        <translation>Фильтр гладкости построен</translation>
    </message>
    <message>
        <source>Done... Iter </source>
        <translation>Готово... Итерация </translation>
    </message>
    <message>
        <source>Iteration </source>
        <translation>Итерация </translation>
    </message>
    <message>
        <source> RMS </source>
        <translation> СКО </translation>
    </message>
    <message>
        <source>Sensitivity calculation. Iter </source>
        <translation>Расчёт чувствительности. итерация </translation>
    </message>
    <message>
        <source>Sensitivity calculation.. Iter </source>
        <translation>Расчёт чувствительности.. итерация </translation>
    </message>
    <message>
        <source>Sensitivity calculation... Iter </source>
        <translation>Расчёт чувствительности... итерация </translation>
    </message>
    <message>
        <source>Sensitivity calculation.... Iter </source>
        <translation>Расчёт чувствительности.... итерация </translation>
    </message>
    <message>
        <source>Sensitivity calculation..... Iter </source>
        <translation>Расчёт чувствительности..... итерация </translation>
    </message>
    <message>
        <source>Sensitivity calculation...... Iter </source>
        <translation>Расчёт чувствительности...... итерация </translation>
    </message>
    <message>
        <source>Sensitivity calculation....... Iter </source>
        <translation>Расчёт чувствительности....... итерация </translation>
    </message>
</context>
<context>
    <name>kestrane::ProjectCommands</name>
    <message>
        <source>Kestrane project data [*.gmp] (*.gmp)</source>
        <translation>Проект Kestrane [*.gmp] (*.gmp)</translation>
    </message>
    <message>
        <source>Kestrane project with calculated data [*.gmp] (*.gmp)</source>
        <translation>Проект Kestrane с расчётными данными [*.gmp] (*.gmp)</translation>
    </message>
    <message>
        <source>Save data as text (*.gm)</source>
        <translation>Сохранить данные как текст (*.gm)</translation>
    </message>
    <message>
        <source>Import 3D topography</source>
        <translation>Импорт 3D рельефа</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Сохранить файл</translation>
    </message>
    <message>
        <source>zipped</source>
        <translation>сжатый</translation>
    </message>
    <message>
        <source>The line&apos;s minimum and maximum must be numbers.</source>
        <translation>Начало и конец профиля должны быть числами.</translation>
    </message>
    <message>
        <source>Grid file [*.dat] (*.dat)</source>
        <translation>Файл грида [*.dat] (*.dat)</translation>
    </message>
    <message>
        <source>Worksheet [*.bmp] (*.bmp)</source>
        <translation>Рабочий лист [*.bmp] (*.bmp)</translation>
    </message>
    <message>
        <source>Model [*.bmp] (*.bmp)</source>
        <translation>Модель [*.bmp] (*.bmp)</translation>
    </message>
    <message>
        <source>Section file [*.sec] (*.sec)</source>
        <translation>Файл разреза [*.sec] (*.sec)</translation>
    </message>
    <message>
        <source>Kestrane zipped project data [*.zgmp] (*.zgmp)</source>
        <translation>Сжатый проект Kestrane [*.zgmp] (*.zgmp)</translation>
    </message>
    <message>
        <source>Kestrane zipped project with calculated data [*.zgmp] (*.zgmp)</source>
        <translation>Сжатый проект Kestrane с расчётными данными [*.zgmp] (*.zgmp)</translation>
    </message>
    <message>
        <source>Would you like to save observed data?</source>
        <translation>Сохранить наблюдённые данные?</translation>
    </message>
</context>
<context>
    <name>kestrane::SoundingPlotWindow</name>
    <message>
        <source>SRT plot</source>
        <translation>График МПВ</translation>
    </message>
    <message>
        <source>Seismic refraction data</source>
        <translation>Данные сейсморазведки МПВ</translation>
    </message>
    <message>
        <source>TDEM plot</source>
        <translation>График ЗСБ</translation>
    </message>
    <message>
        <source>TDEM data</source>
        <translation>Данные ЗСБ</translation>
    </message>
    <message>
        <source>VES plot</source>
        <translation>График ВЭЗ</translation>
    </message>
    <message>
        <source>VES data</source>
        <translation>Данные ВЭЗ</translation>
    </message>
    <message>
        <source>MT plot</source>
        <translation>График МТЗ</translation>
    </message>
    <message>
        <source>MT data</source>
        <translation>Данные МТЗ</translation>
    </message>
</context>
<context>
    <name>kestrane::Startup</name>
    <message>
        <source>Kestrane could not start: %1</source>
        <translation>Kestrane не удалось запустить: %1</translation>
    </message>
</context>
<context>
    <name>kestrane::SurferSections</name>
    <message>
        <source>Folder for the Surfer files</source>
        <translation>Папка для файлов Surfer</translation>
    </message>
    <message>
        <source>Surfer is not available on this system; the Scripter program and its data were written to %1</source>
        <translation>Surfer недоступен в этой системе; программа Scripter и её данные записаны в %1</translation>
    </message>
</context>
<context>
    <name>kestrane::CellSetupDialog</name>
    <message>
        <source>Cell setup</source>
        <translation>Настройки ячейки</translation>
    </message>
    <message>
        <source>Selected cell parameters</source>
        <translation>Параметры выбранной ячейки</translation>
    </message>
    <message>
        <source> Value</source>
        <translation> Значение</translation>
    </message>
    <message>
        <source> Fixed</source>
        <translation> Закреплена</translation>
    </message>
    <message>
        <source> Min value</source>
        <translation> Мин. значение</translation>
    </message>
    <message>
        <source> Max value</source>
        <translation> Макс. значение</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>kestrane::ObservationSettingsWindow</name>
    <message>
        <source>Observation settings</source>
        <translation>Параметры наблюдений</translation>
    </message>
    <message>
        <source>Magnetic survey</source>
        <translation>Магнитная съёмка</translation>
    </message>
    <message>
        <source>Add incident field</source>
        <translation>Добавить нормальное поле</translation>
    </message>
    <message>
        <source>Constant level</source>
        <translation>Постоянный уровень</translation>
    </message>
    <message>
        <source>Magnetic data</source>
        <translation>Магнитные данные</translation>
    </message>
    <message>
        <source>Geomagnetic field</source>
        <translation>Геомагнитное поле</translation>
    </message>
    <message>
        <source> Inclination, deg</source>
        <translation> Наклонение, град</translation>
    </message>
    <message>
        <source> Declination, deg</source>
        <translation> Склонение, град</translation>
    </message>
    <message>
        <source>  Azimuth X , deg</source>
        <translation>  Азимут X , град</translation>
    </message>
    <message>
        <source> Incident field, nT</source>
        <translation> Нормальное поле, нТл</translation>
    </message>
    <message>
        <source>        Magnetometer elev, m</source>
        <translation>        Высота магнитометра, м</translation>
    </message>
    <message>
        <source>  Data type</source>
        <translation>  Тип данных</translation>
    </message>
    <message>
        <source>  Gradient base,m</source>
        <translation>  База градиента, м</translation>
    </message>
    <message>
        <source>Gravity survey</source>
        <translation>Гравиметрическая съёмка</translation>
    </message>
    <message>
        <source>Invert DC</source>
        <translation>Подбирать уровень</translation>
    </message>
    <message>
        <source>Find from background density</source>
        <translation>Найти по фоновой плотности</translation>
    </message>
    <message>
        <source>Gravity data</source>
        <translation>Гравиметрические данные</translation>
    </message>
    <message>
        <source>        Gravimeter elev, m</source>
        <translation>        Высота гравиметра, м</translation>
    </message>
    <message>
        <source>  DC shift, mG</source>
        <translation>  Сдвиг уровня, мГал</translation>
    </message>
    <message>
        <source>Copy to other lines</source>
        <translation>Копировать на другие профили</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Set background density</source>
        <translation>Задать фоновую плотность</translation>
    </message>
</context>
<context>
    <name>kestrane::LineSettingsWindow</name>
    <message>
        <source>Map</source>
        <translation>Карта</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Рисунки</translation>
    </message>
    <message>
        <source>Line settings</source>
        <translation>Настройка линий</translation>
    </message>
    <message>
        <source>Load map as background, or hide map (right click)</source>
        <translation>Загрузить карту как фон или скрыть карту (правый щелчок)</translation>
    </message>
    <message>
        <source>Bing</source>
        <translation>Bing</translation>
    </message>
    <message>
        <source>Load bing map.</source>
        <translation>Загрузить карту bing.</translation>
    </message>
    <message>
        <source>Coordinates should be in UTM.</source>
        <translation>Координаты должны быть в UTM.</translation>
    </message>
    <message>
        <source>New line</source>
        <translation>Новая линия</translation>
    </message>
    <message>
        <source>Add new line. Use left mouse button on plot to add line point</source>
        <translation>Добавить новую линию. Левая кнопка мыши на графике добавляет точку линии</translation>
    </message>
    <message>
        <source>and right button to close line.</source>
        <translation>и правую кнопку, чтобы закрыть линию.</translation>
    </message>
    <message>
        <source>Use Right click on button for extra options.</source>
        <translation>Правый щелчок по кнопке открывает дополнительные возможности.</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>Activate points in selection rectangle. Points will belong to current line. Click on point allow to</source>
        <translation>Активировать точки в прямоугольнике выбора. Точки будут принадлежать текущей линии. Щелчок по точке позволяет</translation>
    </message>
    <message>
        <source>add or remove to/ from current line.</source>
        <translation>добавить её в текущую линию или удалить из неё.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Remove active line</source>
        <translation>Удалить активную линию</translation>
    </message>
    <message>
        <source>Remove all</source>
        <translation>Удалить все</translation>
    </message>
    <message>
        <source>Remove all lines</source>
        <translation>Удалить все линии</translation>
    </message>
    <message>
        <source>Active line index</source>
        <translation>Номер активной линии</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>Таблица</translation>
    </message>
    <message>
        <source>Set coordinates in table</source>
        <translation>Задать координаты в таблице</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>Choose  plot scale 1:1 or for  best fitting</source>
        <translation>Выбор масштаба графика 1:1 или по размеру окна</translation>
    </message>
    <message>
        <source>perc</source>
        <translation>проц</translation>
    </message>
    <message>
        <source>Wideness of selection rectangle,%</source>
        <translation>Ширина прямоугольника выбора, %</translation>
    </message>
    <message>
        <source>Line name</source>
        <translation>Имя линии</translation>
    </message>
    <message>
        <source>Interpretation</source>
        <translation>Интерпретация</translation>
    </message>
    <message>
        <source>Goto Interpretation mode</source>
        <translation>Перейти в режим интерпретации</translation>
    </message>
    <message>
        <source>Draw a line first: the window closes once a line has a point. Press &quot;New line&quot;, click its points on the plan and close it with a right click.</source>
        <translation>Сначала нарисуйте линию: окно закроется, когда у линии будет хотя бы одна точка. Нажмите «Новая линия», щёлкните её точки на плане и закончите линию правой кнопкой.</translation>
    </message>
    <message>
        <source>Topography</source>
        <translation>Рельеф</translation>
    </message>
    <message>
        <source>Gravity</source>
        <translation>Гравиметрия</translation>
    </message>
    <message>
        <source>Magnetic</source>
        <translation>Магнитометрия</translation>
    </message>
    <message>
        <source>Set line coordinates</source>
        <translation>Задать координаты линии</translation>
    </message>
    <message>
        <source>Cursor to near point</source>
        <translation>Курсор к ближайшей точке</translation>
    </message>
    <message>
        <source>Invert line </source>
        <translation>Обратить линию </translation>
    </message>
    <message>
        <source>Create lines auto</source>
        <translation>Создать линии автоматически</translation>
    </message>
    <message>
        <source>Selector</source>
        <translation>Селектор</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Линии</translation>
    </message>
    <message>
        <source>Cursor p2p</source>
        <translation>Курсор по точкам</translation>
    </message>
    <message>
        <source>Cursor se</source>
        <translation>Курсор начало-конец</translation>
    </message>
    <message>
        <source>Line coordinates</source>
        <translation>Координаты линии</translation>
    </message>
    <message>
        <source>Use mouse left click to add lines nodes. Use right click to close line</source>
        <translation>Левый щелчок мыши добавляет узлы линии. Правый щелчок закрывает линию</translation>
    </message>
    <message>
        <source>Add point to line or close line by right click</source>
        <translation>Добавьте точку линии или закройте линию правой кнопкой</translation>
    </message>
    <message>
        <source>Set XYZ coordinates for </source>
        <translation>Задать координаты XYZ для </translation>
    </message>
    <message>
        <source>Set rectangle</source>
        <translation>Задать прямоугольник</translation>
    </message>
    <message>
        <source>The picture cannot be read.</source>
        <translation>Рисунок не читается.</translation>
    </message>
</context>
<context>
    <name>kestrane::TMainForm</name>
    <message>
        <source>velocity block-section</source>
        <translation>скоростной блок-разрез</translation>
    </message>
    <message>
        <source>Use right click on mainmenu for hints</source>
        <translation>Правый щелчок по пункту главного меню показывает подсказку</translation>
    </message>
    <message>
        <source>Save changes to project?</source>
        <translation>Сохранить изменения в проекте?</translation>
    </message>
    <message>
        <source>The settings could not be written: %1</source>
        <translation>Не удалось записать настройки: %1</translation>
    </message>
    <message>
        <source>Reset all settings to their defaults? The program will close and start with the default settings next time.</source>
        <translation>Сбросить все настройки? Программа закроется и при следующем запуске начнёт работу с настройками по умолчанию.</translation>
    </message>
    <message>
        <source>Reload software</source>
        <translation>Перезапустите программу</translation>
    </message>
    <message>
        <source>File not found - Kestrane_en.pdf</source>
        <translation>Файл не найден - Kestrane_en.pdf</translation>
    </message>
    <message>
        <source>No text editor could be started for %1</source>
        <translation>Не удалось запустить текстовый редактор для %1</translation>
    </message>
    <message>
        <source>No program to show PDF files was found. The manual is the file
%1</source>
        <translation>Не найдена программа для просмотра файлов PDF. Руководство находится в файле
%1</translation>
    </message>
</context>
<context>
    <name>kestrane::MeshConstructorWindow</name>
    <message>
        <source>Mesh constructor</source>
        <translation>Конструктор сетки</translation>
    </message>
    <message>
        <source>X nodes</source>
        <translation>Узлы по X</translation>
    </message>
    <message>
        <source>In points</source>
        <translation>В точках</translation>
    </message>
    <message>
        <source>Left edge of model, m</source>
        <translation>Левый край модели, м</translation>
    </message>
    <message>
        <source>Right edge of model, m</source>
        <translation>Правый край модели, м</translation>
    </message>
    <message>
        <source>Horizontal nodes number.</source>
        <translation>Число узлов по горизонтали.</translation>
    </message>
    <message>
        <source>Regular mesh</source>
        <translation>Регулярная сетка</translation>
    </message>
    <message>
        <source> Xmin</source>
        <translation> Xmin</translation>
    </message>
    <message>
        <source> Xmax</source>
        <translation> Xmax</translation>
    </message>
    <message>
        <source> Nodes</source>
        <translation> Узлы</translation>
    </message>
    <message>
        <source>Z nodes</source>
        <translation>Узлы по Z</translation>
    </message>
    <message>
        <source> StartH</source>
        <translation> Нач. H</translation>
    </message>
    <message>
        <source>First models layer height.</source>
        <translation>Мощность первого слоя модели.</translation>
    </message>
    <message>
        <source> Factor</source>
        <translation> Множитель</translation>
    </message>
    <message>
        <source>Layers number in model.</source>
        <translation>Число слоёв в модели.</translation>
    </message>
    <message>
        <source>Applying replaces the line&apos;s mesh: its polygon and layered models are emptied.</source>
        <translation>Применение заменяет сетку профиля: его полигональная и слоистая модели очищаются.</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Просмотр</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Zmax=</source>
        <translation>Zmax=</translation>
    </message>
    <message>
        <source> Minimum</source>
        <translation> Минимум</translation>
    </message>
    <message>
        <source> Maximum</source>
        <translation> Максимум</translation>
    </message>
    <message>
        <source>Each axis needs at least two nodes.</source>
        <translation>На каждой оси нужно не менее двух узлов.</translation>
    </message>
    <message>
        <source>The settings give too many nodes: %1.</source>
        <translation>Настройки дают слишком много узлов: %1.</translation>
    </message>
</context>
<context>
    <name>kestrane::TPolygonChart</name>
    <message>
        <source>Correct polygon geometry?</source>
        <translation>Геометрия полигона правильная?</translation>
    </message>
    <message>
        <source>Cant normally insert polygons, change model size?</source>
        <translation>Полигоны не помещаются, изменить размер модели?</translation>
    </message>
</context>
<context>
    <name>kestrane::TPseudoSection2d</name>
    <message>
        <source>SVG pictures [*.svg] (*.svg)</source>
        <translation>Рисунки SVG [*.svg] (*.svg)</translation>
    </message>
    <message>
        <source>XYZ files [*.dat] (*.dat)</source>
        <translation>Файлы XYZ [*.dat] (*.dat)</translation>
    </message>
</context>
<context>
    <name>kestrane::ContourSetupDialog</name>
    <message>
        <source>Contour-section setup</source>
        <translation>Настройки изолинейного разреза</translation>
    </message>
    <message>
        <source>Box margins (pixels)</source>
        <translation>Поля (пиксели)</translation>
    </message>
    <message>
        <source>Left margin of image. Change it if some parts of of image doesn&apos;t fit in window.</source>
        <translation>Левое поле изображения. Измените его, если часть изображения не помещается в окне.</translation>
    </message>
    <message>
        <source>Top margin of image. Change it if some parts of of image doesn&apos;t fit in window.</source>
        <translation>Верхнее поле изображения. Измените его, если часть изображения не помещается в окне.</translation>
    </message>
    <message>
        <source>Right margin of image. Change it if some parts of of image doesn&apos;t fit in window.</source>
        <translation>Правое поле изображения. Измените его, если часть изображения не помещается в окне.</translation>
    </message>
    <message>
        <source>Bottom margin of image. Change it if some parts of of image doesn&apos;t fit in window.</source>
        <translation>Нижнее поле изображения. Измените его, если часть изображения не помещается в окне.</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Слева</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Сверху</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Справа</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Снизу</translation>
    </message>
    <message>
        <source>Isolines</source>
        <translation>Изолинии</translation>
    </message>
    <message>
        <source>This turns on or off the contour 
lines on a color contour image.</source>
        <translation>Включает и выключает изолинии
на цветном изображении.</translation>
    </message>
    <message>
        <source>  Labels</source>
        <translation>  Подписи</translation>
    </message>
    <message>
        <source>This turns on or off the labels
on  isolines.</source>
        <translation>Включает и выключает подписи
изолиний.</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>Фиксировать</translation>
    </message>
    <message>
        <source>Lock colorscale graphic settings</source>
        <translation>Зафиксировать настройки цветовой шкалы</translation>
    </message>
    <message>
        <source>User data limits</source>
        <translation>Пределы пользователя</translation>
    </message>
    <message>
        <source>Check it ON if minimum and maximum will be user defined</source>
        <translation>Включите, если минимум и максимум задаёт пользователь</translation>
    </message>
    <message>
        <source>Sets minimal isoline value </source>
        <translation>Минимальное значение изолиний </translation>
    </message>
    <message>
        <source>Sets maximal isoline value </source>
        <translation>Максимальное значение изолиний </translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Colorscale settings</source>
        <translation>Настройки цветовой шкалы</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>Colorscale font settings</source>
        <translation>Шрифт цветовой шкалы</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Number of contours</source>
        <translation>Число изолиний</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Минимум</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Максимум</translation>
    </message>
</context>
<context>
    <name>kestrane::ProgramSetupDialog</name>
    <message>
        <source>Program setup</source>
        <translation>Настройки программы</translation>
    </message>
    <message>
        <source>Smoothness constrained</source>
        <translation>С ограничением гладкости</translation>
    </message>
    <message>
        <source>Occam</source>
        <translation>Оккам</translation>
    </message>
    <message>
        <source>Marquardt</source>
        <translation>Марквардт</translation>
    </message>
    <message>
        <source>Blocks</source>
        <translation>Блоки</translation>
    </message>
    <message>
        <source>Focused</source>
        <translation>Фокусированная</translation>
    </message>
    <message>
        <source>Focusing parameters</source>
        <translation>Параметры фокусировки</translation>
    </message>
    <message>
        <source> Threshold</source>
        <translation> Порог</translation>
    </message>
    <message>
        <source> Sharpness</source>
        <translation> Резкость</translation>
    </message>
    <message>
        <source>Stop criteria</source>
        <translation>Условия остановки</translation>
    </message>
    <message>
        <source>        Iterations</source>
        <translation>        Итерации</translation>
    </message>
    <message>
        <source>        RMS error</source>
        <translation>        Ср. кв. ошибка</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>Метод</translation>
    </message>
    <message>
        <source> Smoothing factor</source>
        <translation> Коэффициент сглаживания</translation>
    </message>
    <message>
        <source> Depth smoothing</source>
        <translation> Сглаживание по глубине</translation>
    </message>
    <message>
        <source>Inversion</source>
        <translation>Инверсия</translation>
    </message>
    <message>
        <source> Cells grouping</source>
        <translation> Группировка ячеек</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>Ряд</translation>
    </message>
    <message>
        <source>Cells</source>
        <translation>Ячейки</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Группа</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Модель</translation>
    </message>
    <message>
        <source> Min density</source>
        <translation> Мин. плотность</translation>
    </message>
    <message>
        <source> Max density</source>
        <translation> Макс. плотность</translation>
    </message>
    <message>
        <source> Min susceptibility</source>
        <translation> Мин. восприимчивость</translation>
    </message>
    <message>
        <source> Max susceptibility</source>
        <translation> Макс. восприимчивость</translation>
    </message>
    <message>
        <source> Smoothness ratio</source>
        <translation> Отношение гладкости</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Опции</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Set widths</source>
        <translation>Задать ширины</translation>
    </message>
    <message>
        <source>Set heights</source>
        <translation>Задать высоты</translation>
    </message>
</context>
<context>
    <name>kestrane::ModelSetupDialog</name>
    <message>
        <source>Model setup</source>
        <translation>Настройки модели</translation>
    </message>
    <message>
        <source> Other</source>
        <translation> Другие</translation>
    </message>
    <message>
        <source>Basic mesh color</source>
        <translation>Цвет сетки</translation>
    </message>
    <message>
        <source>Color of borders between contrast cells. </source>
        <translation>Цвет границ между контрастными ячейками. </translation>
    </message>
    <message>
        <source>Color of selection pattern.</source>
        <translation>Цвет штриховки выделения.</translation>
    </message>
    <message>
        <source>Color of fixed pattern (if cell locked).</source>
        <translation>Цвет штриховки закреплённых ячеек.</translation>
    </message>
    <message>
        <source>The contrast colour of each cell</source>
        <translation>Контрастный цвет каждой ячейки</translation>
    </message>
    <message>
        <source>  Grid</source>
        <translation>  Сетка</translation>
    </message>
    <message>
        <source>  Body border</source>
        <translation>  Граница тел</translation>
    </message>
    <message>
        <source>  Selection</source>
        <translation>  Выделение</translation>
    </message>
    <message>
        <source>  Fixed</source>
        <translation>  Закреплённые</translation>
    </message>
    <message>
        <source>Palette</source>
        <translation>Палитра</translation>
    </message>
    <message>
        <source>Colorscale settings</source>
        <translation>Настройки цветовой шкалы</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Цвета</translation>
    </message>
    <message>
        <source>For magic wand tool defines tolerance threshold of cells which goes to selection. </source>
        <translation>Порог допуска ячеек, попадающих в выделение инструментом «волшебная палочка». </translation>
    </message>
    <message>
        <source>Transparency of image in percents</source>
        <translation>Прозрачность изображения в процентах</translation>
    </message>
    <message>
        <source>Box margins (pixels)</source>
        <translation>Поля (пиксели)</translation>
    </message>
    <message>
        <source>Left margin of image. Change it if some parts of of image doesn&apos;t fit in window.</source>
        <translation>Левое поле изображения. Измените его, если часть изображения не помещается в окне.</translation>
    </message>
    <message>
        <source>Top margin of image. Change it if some parts of of image doesn&apos;t fit in window.</source>
        <translation>Верхнее поле изображения. Измените его, если часть изображения не помещается в окне.</translation>
    </message>
    <message>
        <source>Right margin of image. Change it if some parts of of image doesn&apos;t fit in window.</source>
        <translation>Правое поле изображения. Измените его, если часть изображения не помещается в окне.</translation>
    </message>
    <message>
        <source>Bottom margin of image. Change it if some parts of of image doesn&apos;t fit in window.</source>
        <translation>Нижнее поле изображения. Измените его, если часть изображения не помещается в окне.</translation>
    </message>
    <message>
        <source>  Left margin</source>
        <translation>  Левое поле</translation>
    </message>
    <message>
        <source>  Top margin</source>
        <translation>  Верхнее поле</translation>
    </message>
    <message>
        <source>  Right margin</source>
        <translation>  Правое поле</translation>
    </message>
    <message>
        <source>  Bottom margin</source>
        <translation>  Нижнее поле</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>Colorscale font settings</source>
        <translation>Шрифт цветовой шкалы</translation>
    </message>
    <message>
        <source>  Object difference, %</source>
        <translation>  Различие объектов, %</translation>
    </message>
    <message>
        <source>  Selection admissibility, %</source>
        <translation>  Допуск выделения, %</translation>
    </message>
    <message>
        <source>  Parameter alteration, %</source>
        <translation>  Изменение параметра, %</translation>
    </message>
    <message>
        <source>  Transparency</source>
        <translation>  Прозрачность</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>If contrast between cells more than defined value, thick line will be drawn.
Recommended for modeling mode.</source>
        <translation>Если контраст между ячейками больше заданного, рисуется толстая линия.
Рекомендуется для режима моделирования.</translation>
    </message>
</context>
<context>
    <name>kestrane::TTModelSection2d</name>
    <message>
        <source>Set parameter</source>
        <translation>Задать параметр</translation>
    </message>
</context>
<context>
    <name>kestrane::BouguerDensityDialog</name>
    <message>
        <source>Bouguer&amp;Free air</source>
        <translation>Буге и свободный воздух</translation>
    </message>
    <message>
        <source>Density (kg/m^3)</source>
        <translation>Плотность (кг/м^3)</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
</context>
<context>
    <name>kestrane::BoreholeEditor</name>
    <message>
        <source>Add borehole data</source>
        <translation>Данные скважин</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Сохранить файл</translation>
    </message>
    <message>
        <source>Add new borehole</source>
        <translation>Добавить скважину</translation>
    </message>
    <message>
        <source>Remove borehole</source>
        <translation>Удалить скважину</translation>
    </message>
    <message>
        <source>Add layer</source>
        <translation>Добавить слой</translation>
    </message>
    <message>
        <source>Delete layer</source>
        <translation>Удалить слой</translation>
    </message>
    <message>
        <source>Lithological сolumn mode</source>
        <translation>Режим литологической колонки</translation>
    </message>
    <message>
        <source>Logging mode(graphic)</source>
        <translation>Режим каротажа (график)</translation>
    </message>
    <message>
        <source>Prev borehole</source>
        <translation>Предыдущая скважина</translation>
    </message>
    <message>
        <source>Next borehole</source>
        <translation>Следующая скважина</translation>
    </message>
    <message>
        <source>Repaint boreholes</source>
        <translation>Перерисовать скважины</translation>
    </message>
    <message>
        <source>Sort boreholes by coordinates</source>
        <translation>Упорядочить скважины по координатам</translation>
    </message>
    <message>
        <source>Chart colour</source>
        <translation>Цвет графика</translation>
    </message>
    <message>
        <source>Load default palette </source>
        <translation>Загрузить палитру по умолчанию </translation>
    </message>
    <message>
        <source>Palette (*.txt)</source>
        <translation>Палитра (*.txt)</translation>
    </message>
    <message>
        <source>Save default palette</source>
        <translation>Сохранить палитру по умолчанию</translation>
    </message>
    <message>
        <source>Set borehole width</source>
        <translation>Ширина скважин</translation>
    </message>
    <message>
        <source>Exchange P&amp;&amp;C</source>
        <translation>Заменить З&amp;&amp;Ц</translation>
    </message>
    <message>
        <source>Exchange P</source>
        <translation>Заменить З</translation>
    </message>
    <message>
        <source>Exchange C</source>
        <translation>Заменить Ц</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Remove background</source>
        <translation>Убрать фон</translation>
    </message>
    <message>
        <source>Show background</source>
        <translation>Показать фон</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Open project</source>
        <translation>Открыть проект</translation>
    </message>
    <message>
        <source>Save project</source>
        <translation>Сохранить проект</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Опции</translation>
    </message>
    <message>
        <source>Add borehole</source>
        <translation>Добавить скважину</translation>
    </message>
    <message>
        <source>Remove layer</source>
        <translation>Удалить слой</translation>
    </message>
    <message>
        <source>Refresh image</source>
        <translation>Обновить изображение</translation>
    </message>
    <message>
        <source>Sort boreholes</source>
        <translation>Упорядочить скважины</translation>
    </message>
    <message>
        <source>horizontal position</source>
        <translation>положение по горизонтали</translation>
    </message>
    <message>
        <source>borehole caption</source>
        <translation>подпись скважины</translation>
    </message>
    <message>
        <source>Borehole angle</source>
        <translation>Угол скважины</translation>
    </message>
    <message>
        <source>Click on cells of &quot;C&quot; column to change layer pattern.</source>
        <translation>Щёлкните по ячейкам столбца «C», чтобы сменить заливку слоя.</translation>
    </message>
    <message>
        <source>Frequently used patterns. Use right-click on blank cell  to copy current </source>
        <translation>Часто используемые заливки. Правый щелчок по пустой ячейке копирует текущую </translation>
    </message>
    <message>
        <source>UTM xyz positions</source>
        <translation>Координаты UTM xyz</translation>
    </message>
    <message>
        <source>m</source>
        <translation>м</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>Проценты</translation>
    </message>
    <message>
        <source>Carotage files (*.txt *.dat *.las)</source>
        <translation>Файлы каротажа (*.txt *.dat *.las)</translation>
    </message>
    <message>
        <source>Carotage file (*.crt);;Section file (*.sec)</source>
        <translation>Файл скважин (*.crt);;Файл разреза (*.sec)</translation>
    </message>
    <message>
        <source>Carotage file (*.crt);;Bitmaps array (*.bmp)</source>
        <translation>Файл скважин (*.crt);;Набор рисунков (*.bmp)</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Положение</translation>
    </message>
    <message>
        <source>Caption</source>
        <translation>Подпись</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>Угол</translation>
    </message>
    <message>
        <source>Add boreholes to existing file - yes, create new - no</source>
        <translation>Добавить скважины в существующий файл - да, создать новый - нет</translation>
    </message>
</context>
<context>
    <name>kestrane::BufferSectionsWindow</name>
    <message>
        <source>Sections from buffer</source>
        <translation>Разрезы из буфера</translation>
    </message>
    <message>
        <source>Lines sections</source>
        <translation>Разрезы профилей</translation>
    </message>
    <message>
        <source>Iterations</source>
        <translation>Итерации</translation>
    </message>
    <message>
        <source>Magnetic contour-section, iter = </source>
        <translation>Магнитный изолинейный разрез, итерация = </translation>
    </message>
    <message>
        <source>Density contour-section, iter = </source>
        <translation>Плотностной изолинейный разрез, итерация = </translation>
    </message>
    <message>
        <source>, RMS= </source>
        <translation>, СКО= </translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Предыдущая</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Следующая</translation>
    </message>
    <message>
        <source>Gravity contour-section </source>
        <translation>Гравитационный изолинейный разрез </translation>
    </message>
    <message>
        <source>Magnetic contour-section </source>
        <translation>Магнитный изолинейный разрез </translation>
    </message>
    <message>
        <source>Magnetic contour-section average</source>
        <translation>Магнитный изолинейный разрез, среднее</translation>
    </message>
    <message>
        <source>Gravity contour-section average</source>
        <translation>Гравитационный изолинейный разрез, среднее</translation>
    </message>
    <message>
        <source>Misfit average %</source>
        <translation>Среднее расхождение %</translation>
    </message>
    <message>
        <source>Velocity contour-section, iter = </source>
        <translation>Скоростной изолинейный разрез, итерация = </translation>
    </message>
    <message>
        <source>Magnetic</source>
        <translation>Магнитометрия</translation>
    </message>
    <message>
        <source>Gravity</source>
        <translation>Гравиметрия</translation>
    </message>
    <message>
        <source>Velocity</source>
        <translation>Скорость</translation>
    </message>
</context>
<context>
    <name>kestrane::OutputScalesDialog</name>
    <message>
        <source>Output scales</source>
        <translation>Масштабы вывода</translation>
    </message>
    <message>
        <source>Horizontal scale      1 unit : </source>
        <translation>Горизонтальный масштаб  1 единица : </translation>
    </message>
    <message>
        <source>Vertical scale          1 unit : </source>
        <translation>Вертикальный масштаб    1 единица : </translation>
    </message>
    <message>
        <source>Scale                      1 meter : </source>
        <translation>Масштаб                  1 метр : </translation>
    </message>
    <message>
        <source>unit</source>
        <translation>ед.</translation>
    </message>
</context>
<context>
    <name>kestrane::IsolinesDialog</name>
    <message>
        <source>Set isolines</source>
        <translation>Задать изолинии</translation>
    </message>
    <message>
        <source>Equidistance between lines</source>
        <translation>Равные интервалы между линиями</translation>
    </message>
    <message>
        <source>Remove all isolines</source>
        <translation>Убрать все изолинии</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
</context>
<context>
    <name>kestrane::ComponentDialog</name>
    <message>
        <source>Component</source>
        <translation>Компонента</translation>
    </message>
</context>
<context>
    <name>kestrane::StartModelDialog</name>
    <message>
        <source>Start model and constraints</source>
        <translation>Стартовая модель и ограничения</translation>
    </message>
    <message>
        <source>Apply to all lines</source>
        <translation>Применить ко всем профилям</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>      Number of layers</source>
        <translation>      Число слоёв</translation>
    </message>
    <message>
        <source>          Set limites +/- </source>
        <translation>          Пределы +/- </translation>
    </message>
</context>
<context>
    <name>kestrane::ContourLevelEditor</name>
    <message>
        <source>Edit levels</source>
        <translation>Редактирование уровней</translation>
    </message>
    <message>
        <source>Use right click on table to change contour colors</source>
        <translation>Правый щелчок по таблице меняет цвета изолиний</translation>
    </message>
    <message>
        <source>Load levels from file</source>
        <translation>Загрузить уровни из файла</translation>
    </message>
    <message>
        <source>Save levels to file</source>
        <translation>Сохранить уровни в файл</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Use right click for palette setup</source>
        <translation>Правый щелчок — настройка палитры</translation>
    </message>
    <message>
        <source>Use right click to set specific color</source>
        <translation>Правый щелчок — выбор цвета</translation>
    </message>
    <message>
        <source>N</source>
        <translation>№</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Заливка</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Линия</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Уровень</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Показ</translation>
    </message>
    <message>
        <source>The file ends inside a level; the levels before it were read.</source>
        <translation>Файл обрывается внутри уровня; уровни до него прочитаны.</translation>
    </message>
    <message numerus="yes">
        <source>%n line(s) that are not levels were left out.</source>
        <translation>
            <numerusform>Пропущена %n строка, не являющаяся уровнем.</numerusform>
            <numerusform>Пропущены %n строки, не являющиеся уровнями.</numerusform>
            <numerusform>Пропущено %n строк, не являющихся уровнями.</numerusform>
        </translation>
    </message>
    <message>
        <source>Only the first %1 levels were read.</source>
        <translation>Прочитаны только первые %1 уровней.</translation>
    </message>
    <message>
        <source>The file holds no levels; the levels stay as they were.</source>
        <translation>В файле нет уровней; уровни не изменены.</translation>
    </message>
    <message>
        <source>Level files[*.lvl, *.clr] (*.lvl *.clr)</source>
        <translation>Файлы уровней[*.lvl, *.clr] (*.lvl *.clr)</translation>
    </message>
    <message>
        <source>Levels files (*.lvl)</source>
        <translation>Файлы уровней (*.lvl)</translation>
    </message>
</context>
<context>
    <name>kestrane::TopographyCoordinatesDialog</name>
    <message>
        <source>Coordinates</source>
        <translation>Координаты</translation>
    </message>
    <message>
        <source>Select column headers  in first row</source>
        <translation>Выберите заголовки столбцов в первой строке</translation>
    </message>
    <message>
        <source>Insert topography</source>
        <translation>Вставить рельеф</translation>
    </message>
</context>
<context>
    <name>kestrane::CurveSettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>To logarithm</source>
        <translation>Логарифмировать</translation>
    </message>
    <message>
        <source>common limits</source>
        <translation>общие пределы</translation>
    </message>
    <message>
        <source>common limits/med</source>
        <translation>общие пределы/медиана</translation>
    </message>
    <message>
        <source>med</source>
        <translation>медиана</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Type of norming</source>
        <translation>Тип нормировки</translation>
    </message>
    <message>
        <source>Data index</source>
        <translation>Индекс данных</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Заголовок</translation>
    </message>
    <message>
        <source>Depth units</source>
        <translation>Единицы глубины</translation>
    </message>
</context>
<context>
    <name>kestrane::HistogramDialog</name>
    <message>
        <source>Histogram</source>
        <translation>Гистограмма</translation>
    </message>
    <message>
        <source>Model distribution</source>
        <translation>Распределение значений модели</translation>
    </message>
</context>
<context>
    <name>kestrane::GeologicalEditorWindow</name>
    <message>
        <source>Geological editor</source>
        <translation>Геологический редактор</translation>
    </message>
    <message>
        <source>Model setup</source>
        <translation>Размеры модели</translation>
    </message>
    <message>
        <source>  Left, m</source>
        <translation>  Слева, м</translation>
    </message>
    <message>
        <source> Right, m</source>
        <translation> Справа, м</translation>
    </message>
    <message>
        <source> Bottom, m</source>
        <translation> Низ, м</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Инструменты</translation>
    </message>
    <message>
        <source>UnDo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Line look</source>
        <translation>Вид линии</translation>
    </message>
    <message>
        <source>Load polygons</source>
        <translation>Загрузить полигоны</translation>
    </message>
    <message>
        <source>Save polygons</source>
        <translation>Сохранить полигоны</translation>
    </message>
    <message>
        <source>Show background</source>
        <translation>Показать фон</translation>
    </message>
    <message>
        <source>Remove background</source>
        <translation>Убрать фон</translation>
    </message>
    <message>
        <source>Print preview</source>
        <translation>Предварительный просмотр</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Automatic scaling</source>
        <translation>Автоматический масштаб</translation>
    </message>
    <message>
        <source>Set model size</source>
        <translation>Размеры модели</translation>
    </message>
    <message>
        <source>Get from layered mode</source>
        <translation>Взять из слоистого режима</translation>
    </message>
    <message>
        <source>Polygon files (*.plg)</source>
        <translation>Файлы полигонов (*.plg)</translation>
    </message>
    <message>
        <source>Load borehole data</source>
        <translation>Загрузить данные скважин</translation>
    </message>
    <message>
        <source>Carotage (*.crt)</source>
        <translation>Скважины (*.crt)</translation>
    </message>
    <message>
        <source>Remove borehole data</source>
        <translation>Удалить данные скважин</translation>
    </message>
    <message>
        <source>Output settings</source>
        <translation>Настройки вывода</translation>
    </message>
    <message>
        <source>Remove all polygons</source>
        <translation>Удалить все полигоны</translation>
    </message>
    <message>
        <source>Get from modeling</source>
        <translation>Взять из моделирования</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Опции</translation>
    </message>
    <message>
        <source>Section editor </source>
        <translation>Редактор разреза </translation>
    </message>
    <message>
        <source>Section files [*.sec] (*.sec);;Polygon files[*.plg] (*.plg)</source>
        <translation>Файлы разрезов [*.sec] (*.sec);;Файлы полигонов[*.plg] (*.plg)</translation>
    </message>
    <message>
        <source>Section files [*.sec] (*.sec);;Picture (*.svg *.bmp);;Polygon files (*.plg)</source>
        <translation>Файлы разрезов [*.sec] (*.sec);;Рисунок (*.svg *.bmp);;Файлы полигонов (*.plg)</translation>
    </message>
    <message>
        <source>Left click: next point; right click: last point, closes the polygon</source>
        <translation>Левый щелчок: следующая точка; правый щелчок: последняя точка, замыкает полигон</translation>
    </message>
    <message>
        <source>Left click: next point; right click: last point, ends the line</source>
        <translation>Левый щелчок: следующая точка; правый щелчок: последняя точка, завершает линию</translation>
    </message>
    <message>
        <source>A right click completes the edit</source>
        <translation>Правый щелчок завершает правку</translation>
    </message>
    <message>
        <source>The active line has no polygon model.</source>
        <translation>У активного профиля нет полигональной модели.</translation>
    </message>
    <message>
        <source>The active line has no polygons of the layered mode.</source>
        <translation>У активного профиля нет полигонов слоистого режима.</translation>
    </message>
</context>
<context>
    <name>kestrane::TextImportDialog</name>
    <message>
        <source>Import text data</source>
        <translation>Импорт текстовых данных</translation>
    </message>
    <message>
        <source>Select column headers  in first row</source>
        <translation>Выберите заголовки столбцов в первой строке</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Import data</source>
        <translation>Импортировать данные</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Начало</translation>
    </message>
    <message>
        <source>Set start line of data</source>
        <translation>Задать первую строку данных</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Конец</translation>
    </message>
    <message>
        <source>Set end line of data</source>
        <translation>Задать последнюю строку данных</translation>
    </message>
    <message>
        <source>Read every</source>
        <translation>Читать каждую</translation>
    </message>
</context>
<context>
    <name>kestrane::CurveImportDialog</name>
    <message>
        <source>Export text data</source>
        <translation>Экспорт текстовых данных</translation>
    </message>
    <message>
        <source>Select column headers  in first row</source>
        <translation>Выберите заголовки столбцов в первой строке</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Начало</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Конец</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Import data</source>
        <translation>Импорт данных</translation>
    </message>
</context>
<context>
    <name>kestrane::OpacityEditor</name>
    <message>
        <source>Opacity vs parameter value</source>
        <translation>Непрозрачность в зависимости от значения параметра</translation>
    </message>
    <message>
        <source>Move points to change transparency of parameter</source>
        <translation>Перемещайте точки, чтобы изменить прозрачность параметра</translation>
    </message>
</context>
<context>
    <name>kestrane::GradPaletteDialog</name>
    <message>
        <source>Use ctrl+click on colorscale to add or remove color ticks.</source>
        <translation>Ctrl+щелчок по шкале цветов добавляет или удаляет опорный цвет.</translation>
    </message>
    <message>
        <source>Color palette</source>
        <translation>Цветовая палитра</translation>
    </message>
    <message>
        <source>Set of predefined color palettes</source>
        <translation>Набор готовых цветовых палитр</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>Непрерывная</translation>
    </message>
    <message>
        <source>Interpolated or stepped palette</source>
        <translation>Интерполированная или ступенчатая палитра</translation>
    </message>
    <message>
        <source>N step</source>
        <translation>Число ступеней</translation>
    </message>
    <message>
        <source>Number of steps of stepped palette</source>
        <translation>Число ступеней ступенчатой палитры</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Choose color from table for color ticks</source>
        <translation>Выберите цвет опорной точки из таблицы</translation>
    </message>
    <message>
        <source>Color scale files (*.csf *.clr)</source>
        <translation>Файлы цветовых шкал (*.csf *.clr)</translation>
    </message>
    <message>
        <source>Color scale files (*.csf)</source>
        <translation>Файлы цветовых шкал (*.csf)</translation>
    </message>
</context>
<context>
    <name>kestrane::PlanGraphsSettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Graphics</source>
        <translation>Графика</translation>
    </message>
    <message>
        <source>Min color</source>
        <translation>Цвет минимума</translation>
    </message>
    <message>
        <source>1/2 color</source>
        <translation>Цвет 1/2</translation>
    </message>
    <message>
        <source>Middle color</source>
        <translation>Цвет середины</translation>
    </message>
    <message>
        <source>2/3 color</source>
        <translation>Цвет 2/3</translation>
    </message>
    <message>
        <source>Max color</source>
        <translation>Цвет максимума</translation>
    </message>
    <message>
        <source>Min value</source>
        <translation>Минимум</translation>
    </message>
    <message>
        <source>Max value</source>
        <translation>Максимум</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Начало отсчёта</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Масштаб</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>Прозрачность</translation>
    </message>
</context>
<context>
    <name>kestrane::HelpWindow</name>
    <message>
        <source>Help info</source>
        <translation>Подсказка</translation>
    </message>
</context>
<context>
    <name>kestrane::ExtraLayeredTermDialog</name>
    <message>
        <source>Extra layered term </source>
        <translation>Дополнительный слоистый член </translation>
    </message>
    <message>
        <source>  Enable</source>
        <translation>  Включить</translation>
    </message>
    <message>
        <source>  Pushing factor</source>
        <translation>  Коэффициент выталкивания</translation>
    </message>
    <message>
        <source>  Num top layers off</source>
        <translation>  Число отключённых верхних слоёв</translation>
    </message>
    <message>
        <source>  Window size</source>
        <translation>  Размер окна</translation>
    </message>
</context>
<context>
    <name>kestrane::InfiniteNodesDialog</name>
    <message>
        <source>Infinite nodes</source>
        <translation>Бесконечные узлы</translation>
    </message>
    <message>
        <source>For nodes connected to left and right edges
* for  automatic choice</source>
        <translation>Для узлов, связанных с левым и правым краями
* — автоматический выбор</translation>
    </message>
    <message>
        <source>For nodes connected to left and bottom edge
In percent of horizontal infinity</source>
        <translation>Для узлов, связанных с левым и нижним краями
В процентах от горизонтальной бесконечности</translation>
    </message>
    <message>
        <source>Infinite mode</source>
        <translation>Режим бесконечности</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Horizontal infinity, m</source>
        <translation>Горизонтальная бесконечность, м</translation>
    </message>
    <message>
        <source>Vertical infinity, %</source>
        <translation>Вертикальная бесконечность, %</translation>
    </message>
</context>
<context>
    <name>kestrane::InfoDialog</name>
    <message>
        <source>Information</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Загрузить</translation>
    </message>
    <message>
        <source>Load a table</source>
        <translation>Загрузить таблицу</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Save the table</source>
        <translation>Сохранить таблицу</translation>
    </message>
    <message>
        <source>Table files</source>
        <translation>Файлы таблиц</translation>
    </message>
    <message>
        <source>Print preview</source>
        <translation>Предосмотр печати</translation>
    </message>
</context>
<context>
    <name>kestrane::LayeredModelSettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Start model</source>
        <translation>Стартовая модель</translation>
    </message>
    <message>
        <source>  Start thickness</source>
        <translation>  Начальная мощность</translation>
    </message>
    <message>
        <source>Set the initial thickness of the first layer.</source>
        <translation>Задайте начальную мощность первого слоя.</translation>
    </message>
    <message>
        <source>  Thickness factor</source>
        <translation>  Множитель мощности</translation>
    </message>
    <message>
        <source>Set the increment ratio of thickness of the next layer (1-5).</source>
        <translation>Задайте коэффициент увеличения мощности следующего слоя (1-5).</translation>
    </message>
    <message>
        <source>  Layers number</source>
        <translation>  Число слоёв</translation>
    </message>
    <message>
        <source>  Par value</source>
        <translation>  Значение параметра</translation>
    </message>
    <message>
        <source>The initial value of parameter in the first layer.</source>
        <translation>Начальное значение параметра в первом слое.</translation>
    </message>
    <message>
        <source>  Geometry nodes</source>
        <translation>  Узлы геометрии</translation>
    </message>
    <message>
        <source>  Par nodes 1 layer</source>
        <translation>  Узлы параметра 1 слоя</translation>
    </message>
    <message>
        <source>  Par nodes 2-n layers</source>
        <translation>  Узлы параметра 2-n слоёв</translation>
    </message>
    <message>
        <source>Gravity</source>
        <translation>Гравиметрия</translation>
    </message>
    <message>
        <source>Magnetic</source>
        <translation>Магнитометрия</translation>
    </message>
    <message>
        <source>Velocity</source>
        <translation>Скорость</translation>
    </message>
    <message>
        <source>Resistivity</source>
        <translation>Сопротивление</translation>
    </message>
    <message>
        <source>for Z</source>
        <translation>по Z</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Построить</translation>
    </message>
    <message>
        <source>Create new start model</source>
        <translation>Создать новую стартовую модель</translation>
    </message>
</context>
<context>
    <name>kestrane::StationLocationsDialog</name>
    <message>
        <source>Stations locations</source>
        <translation>Положение пунктов</translation>
    </message>
    <message>
        <source>Load coordinates</source>
        <translation>Загрузить координаты</translation>
    </message>
    <message>
        <source>Coordinates text file</source>
        <translation>Текстовый файл координат</translation>
    </message>
    <message>
        <source>Cannot read the file %1.</source>
        <translation>Не удаётся прочитать файл %1.</translation>
    </message>
</context>
<context>
    <name>kestrane::MagDataDialog</name>
    <message>
        <source>Mag data</source>
        <translation>Магнитные данные</translation>
    </message>
    <message>
        <source>Get</source>
        <translation>Получить</translation>
    </message>
    <message>
        <source>Lattitude</source>
        <translation>Широта</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Долгота</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Год</translation>
    </message>
</context>
<context>
    <name>kestrane::AutomaticLevelsDialog</name>
    <message>
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message>
        <source>Logarithmic</source>
        <translation>Логарифмически</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Minimal value</source>
        <translation>Минимальное значение</translation>
    </message>
    <message>
        <source>Maximal value</source>
        <translation>Максимальное значение</translation>
    </message>
</context>
<context>
    <name>kestrane::MinMaxValuesDialog</name>
    <message>
        <source>Set minmax values</source>
        <translation>Задать мин./макс. значения</translation>
    </message>
    <message>
        <source>  Minimal value</source>
        <translation>  Минимальное значение</translation>
    </message>
    <message>
        <source>  Maximal value</source>
        <translation>  Максимальное значение</translation>
    </message>
</context>
<context>
    <name>kestrane::MessageDialog</name>
    <message>
        <source>Send message </source>
        <translation>Отправить сообщение </translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Отправить</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>ИМЯ</translation>
    </message>
    <message>
        <source>COMPANY</source>
        <translation>ОРГАНИЗАЦИЯ</translation>
    </message>
    <message>
        <source>EMAIL</source>
        <translation>EMAIL</translation>
    </message>
    <message>
        <source>Messages not in English will be ignored</source>
        <translation>Сообщения не на английском языке не рассматриваются</translation>
    </message>
</context>
<context>
    <name>kestrane::Topography</name>
    <message>
        <source>Text files (*.txt *.dat *.csv);;All files (*)</source>
        <translation>Текстовые файлы (*.txt *.dat *.csv);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Set topo coefficient</source>
        <translation>Задать коэффициент рельефа</translation>
    </message>
    <message>
        <source>0..5</source>
        <translation>0..5</translation>
    </message>
    <message>
        <source> Topo coefficient </source>
        <translation> Коэффициент рельефа </translation>
    </message>
</context>
<context>
    <name>kestrane::ProgressPlotWindow</name>
    <message>
        <source>Inversion progress plot</source>
        <translation>График хода инверсии</translation>
    </message>
</context>
<context>
    <name>kestrane::DataProjectionDialog</name>
    <message>
        <source>Data projection</source>
        <translation>Проекция данных</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Apply projections and recalculate line&apos;s distances.
If you just close the window new positions does not
apply.</source>
        <translation>Применить проекции и пересчитать расстояния по профилю.
Если просто закрыть окно, новые положения
не применяются.</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Карта</translation>
    </message>
    <message>
        <source>Load bing map.
Coordinates should be in UTM.</source>
        <translation>Загрузить карту bing.
Координаты должны быть в UTM.</translation>
    </message>
    <message>
        <source>Black points - original
Red points - projected to profile line
Black line - profile line</source>
        <translation>Чёрные точки - исходные
Красные точки - спроецированные на профиль
Чёрная линия - линия профиля</translation>
    </message>
</context>
<context>
    <name>kestrane::ProjectInfoDialog</name>
    <message>
        <source>Project information</source>
        <translation>Информация о проекте</translation>
    </message>
</context>
<context>
    <name>kestrane::PictureSettingsDialog</name>
    <message>
        <source>Picture settings</source>
        <translation>Настройки изображения</translation>
    </message>
    <message>
        <source>Vertical scale           1:</source>
        <translation>Вертикальный масштаб     1:</translation>
    </message>
    <message>
        <source>meters in cm of image</source>
        <translation>метров в см изображения</translation>
    </message>
    <message>
        <source>Horizontal scale       1:</source>
        <translation>Горизонтальный масштаб 1:</translation>
    </message>
    <message>
        <source>Print resolution</source>
        <translation>Разрешение печати</translation>
    </message>
    <message>
        <source>image DPI</source>
        <translation>точек на дюйм</translation>
    </message>
    <message>
        <source>Increase font size for imported image</source>
        <translation>Увеличить шрифт для экспортируемого изображения</translation>
    </message>
    <message>
        <source>Font size                  +</source>
        <translation>Размер шрифта          +</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message>
        <source>Keep image sizes as is  if ON</source>
        <translation>Сохранять размеры изображения как есть, если включено</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>These settings applied to bmp format only</source>
        <translation>Эти настройки применяются только к формату bmp</translation>
    </message>
</context>
<context>
    <name>kestrane::RectangleDialog</name>
    <message>
        <source>Set rectangle</source>
        <translation>Задать прямоугольник</translation>
    </message>
    <message>
        <source>  Insert topography</source>
        <translation>  Вставить рельеф</translation>
    </message>
    <message>
        <source>Transparent white</source>
        <translation>Прозрачный белый</translation>
    </message>
    <message>
        <source>  Left</source>
        <translation>  Слева</translation>
    </message>
    <message>
        <source>  Top</source>
        <translation>  Сверху</translation>
    </message>
    <message>
        <source>  Right</source>
        <translation>  Справа</translation>
    </message>
    <message>
        <source>  Bottom</source>
        <translation>  Снизу</translation>
    </message>
</context>
<context>
    <name>kestrane::CellsSummarizationDialog</name>
    <message>
        <source>Cells summarization</source>
        <translation>Обобщение ячеек</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Операция</translation>
    </message>
    <message>
        <source>Blocks</source>
        <translation>Блоки</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Сглаживание</translation>
    </message>
    <message>
        <source>Smooth factor</source>
        <translation>Степень сглаживания</translation>
    </message>
    <message>
        <source>End layer</source>
        <translation>Конечный слой</translation>
    </message>
    <message>
        <source>Contrast factor%</source>
        <translation>Контрастность, %</translation>
    </message>
    <message>
        <source>Start layer</source>
        <translation>Начальный слой</translation>
    </message>
</context>
<context>
    <name>kestrane::GravMagSectionsWindow</name>
    <message>
        <source>Gravity and magnetic sections</source>
        <translation>Гравитационный и магнитный разрезы</translation>
    </message>
    <message>
        <source>Print preview</source>
        <translation>Предосмотр печати</translation>
    </message>
    <message>
        <source>Draw in surfer</source>
        <translation>Нарисовать в Surfer</translation>
    </message>
    <message>
        <source>Use as background</source>
        <translation>Использовать как фон</translation>
    </message>
</context>
<context>
    <name>kestrane::Sect3dWindow</name>
    <message>
        <source>3D sections viewer</source>
        <translation>Просмотр трёхмерных разрезов</translation>
    </message>
    <message>
        <source>Open data</source>
        <translation>Открыть данные</translation>
    </message>
    <message>
        <source>Add row</source>
        <translation>Добавить строку</translation>
    </message>
    <message>
        <source>Add row to table. Every row may be used  for one mod2d file.</source>
        <translation>Добавить строку в таблицу. Каждая строка может использоваться для одного файла mod2d.</translation>
    </message>
    <message>
        <source>Remove row</source>
        <translation>Удалить строку</translation>
    </message>
    <message>
        <source>Remove current row from table. If row contains mod2d model, it will be removed from project.</source>
        <translation>Удалить текущую строку из таблицы. Если строка содержит модель mod2d, она будет удалена из проекта.</translation>
    </message>
    <message>
        <source>Save data</source>
        <translation>Сохранить данные</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Карта</translation>
    </message>
    <message>
        <source>Load bing map from internet. Software should be allowed to get data from internet.
Check your firewall settings in case of problems.</source>
        <translation>Загрузить карту bing из интернета. Программе должен быть разрешён доступ в интернет.
При проблемах проверьте настройки брандмауэра.</translation>
    </message>
    <message>
        <source>Surfer</source>
        <translation>Surfer</translation>
    </message>
    <message>
        <source>Build XY slices in surfer</source>
        <translation>Построить срезы XY в Surfer</translation>
    </message>
    <message>
        <source>Mesh model</source>
        <translation>Сеточная модель</translation>
    </message>
    <message>
        <source>Polygonal model</source>
        <translation>Полигональная модель</translation>
    </message>
    <message>
        <source>Layered model</source>
        <translation>Слоистая модель</translation>
    </message>
    <message>
        <source>3D options</source>
        <translation>Настройки 3D</translation>
    </message>
    <message>
        <source>Axes settings</source>
        <translation>Настройки осей</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>Прозрачность</translation>
    </message>
    <message>
        <source>Rotate plot</source>
        <translation>Вращать график</translation>
    </message>
    <message>
        <source>Create video</source>
        <translation>Создать видео</translation>
    </message>
    <message>
        <source>Copy slice to map</source>
        <translation>Копировать срез на карту</translation>
    </message>
    <message>
        <source>Remove slice</source>
        <translation>Удалить срез</translation>
    </message>
    <message>
        <source>Stop rotation</source>
        <translation>Остановить вращение</translation>
    </message>
    <message>
        <source>Multi sections</source>
        <translation>Несколько разрезов</translation>
    </message>
    <message>
        <source>Print preview</source>
        <translation>Предосмотр печати</translation>
    </message>
    <message>
        <source>Sets active parameter to plot image</source>
        <translation>Задаёт активный параметр изображения</translation>
    </message>
    <message>
        <source>Scales</source>
        <translation>Масштабы</translation>
    </message>
    <message>
        <source>Set individual scales or  X:Y:Z=1:1:1</source>
        <translation>Задать отдельные масштабы или  X:Y:Z=1:1:1</translation>
    </message>
    <message>
        <source>Sets user defined scales for X:Y:Z axes.</source>
        <translation>Задаёт пользовательские масштабы осей X:Y:Z.</translation>
    </message>
    <message>
        <source>XY plane</source>
        <translation>Плоскость XY</translation>
    </message>
    <message>
        <source>XY plane visibility</source>
        <translation>Видимость плоскости XY</translation>
    </message>
    <message>
        <source>Depth from surface</source>
        <translation>Глубина от поверхности</translation>
    </message>
    <message>
        <source>Select type of cutting XY plane construction.
Absolute depth(constant) or
Depth from surface(&gt;0)  </source>
        <translation>Выберите способ построения сечения плоскостью XY.
Абсолютная глубина (постоянная) или
глубина от поверхности (&gt;0)  </translation>
    </message>
    <message>
        <source>Sets depth of XY plane cutting </source>
        <translation>Задаёт глубину сечения плоскостью XY </translation>
    </message>
    <message>
        <source>#</source>
        <translation>№</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Линия</translation>
    </message>
    <message>
        <source>X0</source>
        <translation>X0</translation>
    </message>
    <message>
        <source>Y0</source>
        <translation>Y0</translation>
    </message>
    <message>
        <source>X1</source>
        <translation>X1</translation>
    </message>
    <message>
        <source>Y1</source>
        <translation>Y1</translation>
    </message>
    <message>
        <source>v</source>
        <translation>v</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Линии</translation>
    </message>
    <message>
        <source>3D View</source>
        <translation>3D вид</translation>
    </message>
    <message>
        <source>Load...</source>
        <translation>Загрузить...</translation>
    </message>
    <message>
        <source>Boreholes</source>
        <translation>Скважины</translation>
    </message>
    <message>
        <source>Draw boreholes</source>
        <translation>Рисовать скважины</translation>
    </message>
    <message>
        <source>Palette</source>
        <translation>Палитра</translation>
    </message>
    <message>
        <source>Automatic color scale</source>
        <translation>Автоматическая цветовая шкала</translation>
    </message>
    <message>
        <source>Color scale minimum</source>
        <translation>Минимум цветовой шкалы</translation>
    </message>
    <message>
        <source>Color scale maximum</source>
        <translation>Максимум цветовой шкалы</translation>
    </message>
    <message>
        <source>X factor</source>
        <translation>Множитель X</translation>
    </message>
    <message>
        <source>Y factor</source>
        <translation>Множитель Y</translation>
    </message>
    <message>
        <source>Z factor</source>
        <translation>Множитель Z</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Zoom, %</source>
        <translation>Увеличение, %</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Поворот</translation>
    </message>
    <message>
        <source>Elevation</source>
        <translation>Наклон</translation>
    </message>
    <message>
        <source>Perspective, %</source>
        <translation>Перспектива, %</translation>
    </message>
    <message>
        <source>No boreholes in file %1</source>
        <translation>В файле %1 нет скважин</translation>
    </message>
    <message>
        <source>Depths from surface</source>
        <translation>Глубины от поверхности</translation>
    </message>
    <message>
        <source>Absolute depths </source>
        <translation>Абсолютные глубины </translation>
    </message>
    <message>
        <source>No slice could be built</source>
        <translation>Не удалось построить ни одного среза</translation>
    </message>
    <message>
        <source>Surfer is not available on this system; the Scripter program and its data were written to %1</source>
        <translation>Surfer недоступен в этой системе; программа Scripter и её данные записаны в %1</translation>
    </message>
    <message>
        <source>The logarithmic colour scale has limits that are not positive: the levels are linear.</source>
        <translation>Логарифмическая цветовая шкала имеет неположительные пределы: уровни линейные.</translation>
    </message>
    <message>
        <source>Copy the slice to the map first</source>
        <translation>Сначала скопируйте срез на карту</translation>
    </message>
    <message>
        <source>X-Axis</source>
        <translation>Ось X</translation>
    </message>
    <message>
        <source>Y-Axis</source>
        <translation>Ось Y</translation>
    </message>
    <message>
        <source>Z-Axis</source>
        <translation>Ось Z</translation>
    </message>
</context>
<context>
    <name>kestrane::CurveSetDialog</name>
    <message>
        <source>Graphics setup</source>
        <translation>Настройка графиков</translation>
    </message>
    <message>
        <source>Sets way how colors assigned to graphics</source>
        <translation>Способ назначения цветов графикам</translation>
    </message>
    <message>
        <source>Interpolate</source>
        <translation>Интерполяция</translation>
    </message>
    <message>
        <source>Constant</source>
        <translation>Постоянный</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Случайный</translation>
    </message>
    <message>
        <source> Palette</source>
        <translation> Палитра</translation>
    </message>
    <message>
        <source>Colors for  interpolate palette</source>
        <translation>Цвета интерполируемой палитры</translation>
    </message>
    <message>
        <source>  Min color</source>
        <translation>  Мин. цвет</translation>
    </message>
    <message>
        <source>  1/3 color</source>
        <translation>  Цвет 1/3</translation>
    </message>
    <message>
        <source>  2/3 color</source>
        <translation>  Цвет 2/3</translation>
    </message>
    <message>
        <source>  Max color</source>
        <translation>  Макс. цвет</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Lines color</source>
        <translation>Цвет линий</translation>
    </message>
    <message>
        <source>Pointers filling color</source>
        <translation>Цвет заливки маркеров</translation>
    </message>
    <message>
        <source>Color of pointer border</source>
        <translation>Цвет границы маркеров</translation>
    </message>
    <message>
        <source>Interpolated or stepped mode</source>
        <translation>Плавная или ступенчатая палитра</translation>
    </message>
    <message>
        <source>Number of steps in color palette</source>
        <translation>Число ступеней палитры</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Addition graphic settings</source>
        <translation>Дополнительные настройки графиков</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>  Color</source>
        <translation>  Цвет</translation>
    </message>
</context>
<context>
    <name>kestrane::SegyDialog</name>
    <message>
        <source>SegY export</source>
        <translation>Экспорт в SegY</translation>
    </message>
    <message>
        <source>Depth step, meters</source>
        <translation>Шаг по глубине, м</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Export model to SEG-Y</source>
        <translation>Экспорт модели в SEG-Y</translation>
    </message>
    <message>
        <source>SEGY files</source>
        <translation>Файлы SEGY</translation>
    </message>
    <message>
        <source>The depth step must be a positive number.</source>
        <translation>Шаг по глубине должен быть положительным числом.</translation>
    </message>
</context>
<context>
    <name>kestrane::SliceDialog</name>
    <message>
        <source>X grid number</source>
        <translation>Число узлов сетки по X</translation>
    </message>
    <message>
        <source>Grid dimension in X direction</source>
        <translation>Размер сетки по направлению X</translation>
    </message>
    <message>
        <source>Y grid number</source>
        <translation>Число узлов сетки по Y</translation>
    </message>
    <message>
        <source>Grid dimension in Y direction</source>
        <translation>Размер сетки по направлению Y</translation>
    </message>
    <message>
        <source>XY slice number</source>
        <translation>Число срезов XY</translation>
    </message>
    <message>
        <source>Number of slices to plot</source>
        <translation>Число срезов для построения</translation>
    </message>
    <message>
        <source># slice</source>
        <translation>№ среза</translation>
    </message>
    <message>
        <source>Depth</source>
        <translation>Глубина</translation>
    </message>
    <message>
        <source>Depth of sleces can be edited here</source>
        <translation>Глубины срезов можно изменить здесь</translation>
    </message>
    <message>
        <source>3D</source>
        <translation>3D</translation>
    </message>
    <message>
        <source>Check on for 3D fence from slices
Check off for separate slices on one sheet  </source>
        <translation>Включите для 3D забора из срезов
Выключите для отдельных срезов на одном листе  </translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Построить</translation>
    </message>
    <message>
        <source>Plot in surfer directly</source>
        <translation>Построить прямо в Surfer</translation>
    </message>
</context>
<context>
    <name>kestrane::SyntheticSurveyDialog</name>
    <message>
        <source>Synthetic survey</source>
        <translation>Синтетическая съёмка</translation>
    </message>
    <message>
        <source>   Gravity</source>
        <translation>   Гравиметрия</translation>
    </message>
    <message>
        <source>   Magnetic</source>
        <translation>   Магниторазведка</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source> Line&apos;s minimum, m</source>
        <translation> Начало профиля, м</translation>
    </message>
    <message>
        <source> Line&apos;s maximum, m</source>
        <translation> Конец профиля, м</translation>
    </message>
    <message>
        <source> Points number</source>
        <translation> Число пунктов</translation>
    </message>
</context>
<context>
    <name>kestrane::StationPositionsWindow</name>
    <message>
        <source>Stations positions</source>
        <translation>Положения станций</translation>
    </message>
    <message>
        <source>title</source>
        <translation>название</translation>
    </message>
    <message>
        <source>pos</source>
        <translation>пикет</translation>
    </message>
    <message>
        <source>use</source>
        <translation>учёт</translation>
    </message>
</context>
<context>
    <name>kestrane::TopographyEditor</name>
    <message>
        <source>Topography editor</source>
        <translation>Редактор рельефа</translation>
    </message>
    <message>
        <source>#</source>
        <translation>№</translation>
    </message>
    <message>
        <source>Position, m</source>
        <translation>Положение, м</translation>
    </message>
    <message>
        <source>Altitude</source>
        <translation>Высота</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>kestrane::UtmZoneDialog</name>
    <message>
        <source>UTM zone</source>
        <translation>Зона UTM</translation>
    </message>
    <message>
        <source>Find UTM zone by country</source>
        <translation>Найти зону UTM по стране</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>km/m units</source>
        <translation>единицы км/м</translation>
    </message>
    <message>
        <source>positive for northern semisphere
negative for southern semisphere</source>
        <translation>положительная для северного полушария
отрицательная для южного полушария</translation>
    </message>
</context>
<context>
    <name>kestrane::VideoWindow</name>
    <message>
        <source>Record video</source>
        <translation>Запись видео</translation>
    </message>
    <message>
        <source>Start/Stop recording</source>
        <translation>Начать/остановить запись</translation>
    </message>
    <message>
        <source>Start/Stop rotation</source>
        <translation>Начать/остановить вращение</translation>
    </message>
    <message>
        <source>AVI video</source>
        <translation>Видео AVI</translation>
    </message>
</context>
<context>
    <name>kestrane::UtmZoneMap</name>
    <message>
        <source>Use right click on picture to select zone.</source>
        <translation>Щёлкните правой кнопкой по карте, чтобы выбрать зону.</translation>
    </message>
    <message>
        <source>zone</source>
        <translation>зона</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::AxisEditor</name>
    <message>
        <source>Axis edit</source>
        <translation>Настройка оси</translation>
    </message>
    <message>
        <source>Left axis edit</source>
        <translation>Настройка левой оси</translation>
    </message>
    <message>
        <source>Right axis edit</source>
        <translation>Настройка правой оси</translation>
    </message>
    <message>
        <source>Top axis edit</source>
        <translation>Настройка верхней оси</translation>
    </message>
    <message>
        <source>Bottom axis edit</source>
        <translation>Настройка нижней оси</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message>
        <source>Logarithmic</source>
        <translation>Логарифмическая</translation>
    </message>
    <message>
        <source>Inverted</source>
        <translation>Обратная</translation>
    </message>
    <message>
        <source>Min dec</source>
        <translation>Мин. декада</translation>
    </message>
    <message>
        <source>Rounded limits</source>
        <translation>Округлённые пределы</translation>
    </message>
    <message>
        <source>Axis behind</source>
        <translation>Ось позади</translation>
    </message>
    <message>
        <source>Draw ruler</source>
        <translation>Рисовать линейку</translation>
    </message>
    <message>
        <source>Labels</source>
        <translation>Подписи</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Сетка</translation>
    </message>
    <message>
        <source>Number of logarithmic decades between axis maximum and zero.
In case of min/max both positive or negative doesn&apos;t apply.</source>
        <translation>Число логарифмических декад между максимумом оси и нулём.
Не действует, если минимум и максимум одного знака.</translation>
    </message>
    <message>
        <source>Minminal decade value(before zero). It will be used if checkbox is ON. 
In case of min/max both positive or negative doesn&apos;t apply.</source>
        <translation>Наименьшее значение декады (перед нулём). Используется, если флажок включён.
Не действует, если минимум и максимум одного знака.</translation>
    </message>
    <message>
        <source>Check ON this option for rounded minimum and maximum of axis.
In case of logarighmic axis min/max rounded to logarithmic decades. 
Rounded minimum is always less or equal minimum.
Rounded maximum is always great or equal maximum.
</source>
        <translation>Включите, чтобы округлить минимум и максимум оси.
На логарифмической оси они округляются до декад.
Округлённый минимум не больше минимума.
Округлённый максимум не меньше максимума.
</translation>
    </message>
    <message>
        <source>Draw axis and grid before or after image</source>
        <translation>Рисовать ось и сетку до или после изображения</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Минимум</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Максимум</translation>
    </message>
    <message>
        <source>Increment</source>
        <translation>Шаг</translation>
    </message>
    <message>
        <source>LinLog options</source>
        <translation>Параметры LinLog</translation>
    </message>
    <message>
        <source>Dec shift</source>
        <translation>Сдвиг декады</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Формат</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Заголовок</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::BrushEditor</name>
    <message>
        <source>Pattern</source>
        <translation>Заливка</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>Сплошная</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Пусто</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>Горизонтальная</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>Вертикальная</translation>
    </message>
    <message>
        <source>Diagonal</source>
        <translation>Диагональная</translation>
    </message>
    <message>
        <source>Back diagonal</source>
        <translation>Обратная диагональ</translation>
    </message>
    <message>
        <source>Cross</source>
        <translation>Клетка</translation>
    </message>
    <message>
        <source>Diagonal cross</source>
        <translation>Косая клетка</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Стиль</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::Chart</name>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Текстовые файлы (*.txt)</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::ChartPreview</name>
    <message>
        <source>Print preview</source>
        <translation>Предосмотр печати</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>print as metafile</source>
        <translation>печать как метафайл</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>User logo</source>
        <translation>Логотип пользователя</translation>
    </message>
    <message>
        <source>MAP</source>
        <translation>КАРТА</translation>
    </message>
    <message>
        <source>compass N</source>
        <translation>компас С</translation>
    </message>
    <message>
        <source>compass NE</source>
        <translation>компас СВ</translation>
    </message>
    <message>
        <source>compass E</source>
        <translation>компас В</translation>
    </message>
    <message>
        <source>compass SE</source>
        <translation>компас ЮВ</translation>
    </message>
    <message>
        <source>compass S</source>
        <translation>компас Ю</translation>
    </message>
    <message>
        <source>compass SW</source>
        <translation>компас ЮЗ</translation>
    </message>
    <message>
        <source>compass W</source>
        <translation>компас З</translation>
    </message>
    <message>
        <source>compass NW</source>
        <translation>компас СЗ</translation>
    </message>
    <message>
        <source>Pictures (*.bmp *.png)</source>
        <translation>Рисунки (*.bmp *.png)</translation>
    </message>
    <message>
        <source>Cannot read the picture &quot;%1&quot;.</source>
        <translation>Не удаётся прочитать рисунок «%1».</translation>
    </message>
    <message>
        <source>Would you like to keep real image dimensions?</source>
        <translation>Сохранить реальные размеры изображения?</translation>
    </message>
    <message>
        <source>Bitmap files (*.bmp)</source>
        <translation>Файлы BMP (*.bmp)</translation>
    </message>
    <message>
        <source>PNG files (*.png)</source>
        <translation>Файлы PNG (*.png)</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::FontEditor</name>
    <message>
        <source>Font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Жирный</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Курсив</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Подчёркнутый</translation>
    </message>
    <message>
        <source>Strikeout</source>
        <translation>Зачёркнутый</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::GradientEditor</name>
    <message>
        <source>Gradient</source>
        <translation>Градиент</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>Видимый</translation>
    </message>
    <message>
        <source>Top bottom</source>
        <translation>Сверху вниз</translation>
    </message>
    <message>
        <source>Bottom top</source>
        <translation>Снизу вверх</translation>
    </message>
    <message>
        <source>Left right</source>
        <translation>Слева направо</translation>
    </message>
    <message>
        <source>Right left</source>
        <translation>Справа налево</translation>
    </message>
    <message>
        <source>From center</source>
        <translation>От центра</translation>
    </message>
    <message>
        <source>From top left</source>
        <translation>От верхнего левого угла</translation>
    </message>
    <message>
        <source>From bottom left</source>
        <translation>От нижнего левого угла</translation>
    </message>
    <message>
        <source>Radial</source>
        <translation>Радиальный</translation>
    </message>
    <message>
        <source>Diagonal up</source>
        <translation>Диагональ вверх</translation>
    </message>
    <message>
        <source>Diagonal down</source>
        <translation>Диагональ вниз</translation>
    </message>
    <message>
        <source>Middle color</source>
        <translation>Средний цвет</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Направление</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Начало</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Конец</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>Баланс</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::PanelPreviewPage</name>
    <message>
        <source>Upload your logo here(right click)</source>
        <translation>Загрузите сюда свой логотип (правая кнопка)</translation>
    </message>
    <message>
        <source>Use right click for  table editing</source>
        <translation>Правая кнопка — редактирование таблицы</translation>
    </message>
    <message>
        <source>Use mouse to move or change size</source>
        <translation>Перемещайте и меняйте размер мышью</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::PenEditor</name>
    <message>
        <source>Border</source>
        <translation>Линия</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>Видимый</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>Сплошная</translation>
    </message>
    <message>
        <source>Dash</source>
        <translation>Штрих</translation>
    </message>
    <message>
        <source>Dot</source>
        <translation>Точки</translation>
    </message>
    <message>
        <source>Dash dot</source>
        <translation>Штрих-точка</translation>
    </message>
    <message>
        <source>Dash dot dot</source>
        <translation>Штрих-точка-точка</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Inside frame</source>
        <translation>Внутри рамки</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>Круглое</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Квадратное</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>Плоское</translation>
    </message>
    <message>
        <source>Small dots</source>
        <translation>Мелкие точки</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Стиль</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Толщина</translation>
    </message>
    <message>
        <source>Ending</source>
        <translation>Окончание</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::PointerEditor</name>
    <message>
        <source>Point</source>
        <translation>Точки</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::PointerPage</name>
    <message>
        <source>Visible</source>
        <translation>Видимый</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Прямоугольник</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Круг</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Треугольник</translation>
    </message>
    <message>
        <source>Down triangle</source>
        <translation>Треугольник вниз</translation>
    </message>
    <message>
        <source>Cross</source>
        <translation>Крест</translation>
    </message>
    <message>
        <source>Diagonal cross</source>
        <translation>Косой крест</translation>
    </message>
    <message>
        <source>Star</source>
        <translation>Звезда</translation>
    </message>
    <message>
        <source>Diamond</source>
        <translation>Ромб</translation>
    </message>
    <message>
        <source>Small dot</source>
        <translation>Точка</translation>
    </message>
    <message>
        <source>Nothing</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Left triangle</source>
        <translation>Треугольник влево</translation>
    </message>
    <message>
        <source>Right triangle</source>
        <translation>Треугольник вправо</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Стиль</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Ширина</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Высота</translation>
    </message>
    <message>
        <source>Border...</source>
        <translation>Линия...</translation>
    </message>
    <message>
        <source>Pattern...</source>
        <translation>Заливка...</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::SeriesEditor</name>
    <message>
        <source>Graphic editor</source>
        <translation>Редактор графика</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Формат</translation>
    </message>
    <message>
        <source>Point</source>
        <translation>Точки</translation>
    </message>
    <message>
        <source>Marks</source>
        <translation>Метки</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
    <message>
        <source>Line...</source>
        <translation>Линия...</translation>
    </message>
    <message>
        <source>Pattern...</source>
        <translation>Заливка...</translation>
    </message>
    <message>
        <source>Border...</source>
        <translation>Линия...</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>Прозрачность</translation>
    </message>
    <message>
        <source>Error gates</source>
        <translation>Интервалы погрешности</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>Видимый</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>Прозрачные</translation>
    </message>
    <message>
        <source>Back color</source>
        <translation>Цвет фона</translation>
    </message>
    <message>
        <source>Font...</source>
        <translation>Шрифт...</translation>
    </message>
    <message>
        <source>Arrow...</source>
        <translation>Стрелка...</translation>
    </message>
    <message>
        <source>Arrow length</source>
        <translation>Длина стрелки</translation>
    </message>
    <message>
        <source>Gradient...</source>
        <translation>Градиент...</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::TitleEditor</name>
    <message>
        <source>Title</source>
        <translation>Заголовок</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>Видимый</translation>
    </message>
    <message>
        <source>Font...</source>
        <translation>Шрифт...</translation>
    </message>
</context>
</TS>
