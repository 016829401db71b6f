<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>MainMenu</name>
    <message>
        <location filename="../src/app/menu_table.cpp" line="24"/>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="25"/>
        <source>Open, import, save and print data and projects; the interface language; leaving the program.</source>
        <translation>Открытие, импорт, сохранение и печать данных и проектов; язык интерфейса; выход из программы.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="27"/>
        <source>Create synthetic survey</source>
        <translation>Создать синтетическую съёмку</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="28"/>
        <source>Create a synthetic survey: stations along lines without observations, to compute the field of a model.</source>
        <translation>Создать синтетическую съёмку: пункты вдоль профилей без наблюдений, чтобы рассчитать поле модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="30"/>
        <source>Open file</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="31"/>
        <source>Open a gravity/magnetic data file (.gm, .xyz) or a project (.gmp, .zgmp).</source>
        <translation>Открыть файл грави-/магнитных данных (.gm, .xyz) или проект (.gmp, .zgmp).</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="34"/>
        <source>Import data from text/excel</source>
        <translation>Импорт данных из текста/Excel</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="35"/>
        <source>Import observed data from a text table or a spreadsheet, choosing its columns.</source>
        <translation>Импортировать наблюдённые данные из текстовой таблицы или электронной таблицы с выбором столбцов.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="37"/>
        <source>Add to project</source>
        <translation>Добавить в проект</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="38"/>
        <source>Add the lines of another data file or project to the open project.</source>
        <translation>Добавить профили другого файла данных или проекта в открытый проект.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="40"/>
        <source>Save file</source>
        <translation>Сохранить файл</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="41"/>
        <source>Save the project with its lines, models and settings (.gmp, or .zgmp compressed).</source>
        <translation>Сохранить проект с профилями, моделями и настройками (.gmp или сжатый .zgmp).</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="43"/>
        <source>Print preview</source>
        <translation>Предварительный просмотр</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="44"/>
        <source>Preview and print the data graph and the model section.</source>
        <translation>Просмотр и печать графика данных и разреза модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="45"/>
        <source>Edit file</source>
        <translation>Редактировать файл</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="46"/>
        <source>Open the data file read last in a text editor.</source>
        <translation>Открыть последний прочитанный файл данных в текстовом редакторе.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="48"/>
        <source>Recent</source>
        <translation>Недавние</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="49"/>
        <source>The files opened last.</source>
        <translation>Последние открытые файлы.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="51"/>
        <source>Русский</source>
        <translation>Русский</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="52"/>
        <source>Russian interface texts from the next start.</source>
        <translation>Русский язык интерфейса со следующего запуска.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="53"/>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="54"/>
        <source>English interface texts from the next start.</source>
        <translation>Английский язык интерфейса со следующего запуска.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="56"/>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="57"/>
        <source>Close the program; a changed project is offered for saving first.</source>
        <translation>Закрыть программу; изменённый проект сначала предлагается сохранить.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="59"/>
        <source>Options</source>
        <translation>Опции</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="60"/>
        <source>The mesh, the inversion, the model section, topography, boreholes, model files and exports, soundings.</source>
        <translation>Сетка, инверсия, разрез модели, рельеф, скважины, файлы моделей и экспорт, зондирования.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="62"/>
        <source>Mesh constructor</source>
        <translation>Конструктор сетки</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="63"/>
        <source>Build the cell mesh of the active line: node spacing in X and Z, depth and borders.</source>
        <translation>Построить сетку ячеек активного профиля: шаг узлов по X и Z, глубина и границы.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="65"/>
        <source>Project information</source>
        <translation>Информация о проекте</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="66"/>
        <source>Notes about the project, kept in the project file.</source>
        <translation>Заметки о проекте, хранящиеся в файле проекта.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="68"/>
        <source>Line&apos;s observation settings</source>
        <translation>Параметры наблюдений профиля</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="69"/>
        <source>Inclination, declination, incident field, profile azimuth, gravity level and the other settings of the active line&apos;s observations.</source>
        <translation>Наклонение, склонение, нормальное поле, азимут профиля, уровень гравитационного поля и другие параметры наблюдений активного профиля.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="72"/>
        <source>Set survey lines</source>
        <translation>Задать профили</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="73"/>
        <source>Lay out the survey lines on a plan of the stations.</source>
        <translation>Разметить профили на плане пунктов наблюдений.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="74"/>
        <location filename="../src/app/menu_table.cpp" line="590"/>
        <source>Program setup</source>
        <translation>Настройки программы</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="75"/>
        <source>Inversion style, stop criteria, parameter limits and other settings of the program.</source>
        <translation>Способ инверсии, критерии остановки, пределы параметров и другие настройки программы.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="77"/>
        <source>Data editor</source>
        <translation>Редактор данных</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="78"/>
        <source>Edit the observed data in a table.</source>
        <translation>Редактировать наблюдённые данные в таблице.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="80"/>
        <source>Modules</source>
        <translation>Модули</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="81"/>
        <source>Further tools: downward continuation, 3D fence diagram, map of the lines, geological editor, element toolbox.</source>
        <translation>Дополнительные средства: пересчёт вниз, трёхмерная панельная диаграмма, карта профилей, геологический редактор, панель элементов.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="84"/>
        <source>Downward continuation</source>
        <translation>Пересчёт вниз</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="85"/>
        <source>Continue the observed field downwards into the model section.</source>
        <translation>Пересчитать наблюдённое поле вниз, в разрез модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="87"/>
        <source>Standard</source>
        <translation>Стандартный</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="88"/>
        <source>Downward continuation, standard variant.</source>
        <translation>Пересчёт вниз, стандартный вариант.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="89"/>
        <source>Normed</source>
        <translation>Нормированный</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="90"/>
        <source>Downward continuation, normed variant.</source>
        <translation>Пересчёт вниз, нормированный вариант.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="91"/>
        <source>3D fence diagram</source>
        <translation>Трёхмерная панельная диаграмма</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="92"/>
        <source>The models of all lines as a 3D fence diagram.</source>
        <translation>Модели всех профилей в виде трёхмерной панельной диаграммы.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="93"/>
        <source>Graphics map</source>
        <translation>Карта графиков</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="94"/>
        <source>Plan map of all survey lines with their profile graphs.</source>
        <translation>Карта всех профилей с их графиками.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="95"/>
        <source>Geological editor</source>
        <translation>Геологический редактор</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="96"/>
        <source>Draw geological boundaries over a section picture; they serve as a priori boundaries.</source>
        <translation>Рисовать геологические границы поверх изображения разреза; они служат априорными границами.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="98"/>
        <source>Elements toolbox</source>
        <translation>Панель элементов</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="99"/>
        <source>Annotations on the section: polygons, lines and texts.</source>
        <translation>Пометки на разрезе: многоугольники, линии и надписи.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="100"/>
        <source>Inversion</source>
        <translation>Инверсия</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="101"/>
        <source>Options of the mesh inversion.</source>
        <translation>Параметры сеточной инверсии.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="102"/>
        <source>Set boundaries</source>
        <translation>Задать границы</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="103"/>
        <source>Draw a priori boundaries on the section with the mouse; the inversion does not smooth across them.</source>
        <translation>Нарисовать мышью априорные границы на разрезе; инверсия не сглаживает через них.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="105"/>
        <source>View iterations</source>
        <translation>Просмотр итераций</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="106"/>
        <source>The models of the last inversion, iteration by iteration.</source>
        <translation>Модели последней инверсии по итерациям.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="108"/>
        <source>Display process</source>
        <translation>Показывать процесс</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="109"/>
        <source>Draw the inversion progress plot during the smoothing-factor search and the iterations.</source>
        <translation>Рисовать график хода инверсии во время подбора коэффициента сглаживания и итераций.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="111"/>
        <source>Smoothness</source>
        <translation>Гладкость</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="112"/>
        <source>Reference model, norm and filter of the smoothness term of the inversion.</source>
        <translation>Опорная модель, норма и фильтр члена гладкости инверсии.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="114"/>
        <source>Focused filter</source>
        <translation>Фокусирующий фильтр</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="115"/>
        <source>The model that weights the focusing.</source>
        <translation>Модель, задающая веса фокусировки.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="116"/>
        <source>Own</source>
        <translation>Своя</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="117"/>
        <source>Focusing weighted by the inverted model itself.</source>
        <translation>Веса фокусировки по самой подбираемой модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="118"/>
        <source>Other</source>
        <translation>Другая</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="119"/>
        <source>Focusing weighted by the model of the other method.</source>
        <translation>Веса фокусировки по модели другого метода.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="120"/>
        <source>Load</source>
        <translation>Загрузить</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="121"/>
        <source>Focusing weighted by a model loaded from a file.</source>
        <translation>Веса фокусировки по модели, загруженной из файла.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="123"/>
        <source>Median</source>
        <translation>Медиана</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="124"/>
        <source>Smoothness relative to a model of the median cell value.</source>
        <translation>Гладкость относительно модели с медианным значением ячеек.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="125"/>
        <source>&quot;0&quot;</source>
        <translation>&quot;0&quot;</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="126"/>
        <source>Smoothness relative to a zero model.</source>
        <translation>Гладкость относительно нулевой модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="128"/>
        <source>Start model</source>
        <translation>Стартовая модель</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="129"/>
        <source>Smoothness relative to the start model of the inversion.</source>
        <translation>Гладкость относительно стартовой модели инверсии.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="130"/>
        <source>Previous</source>
        <translation>Предыдущая</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="131"/>
        <source>Smoothness relative to the model of the previous iteration.</source>
        <translation>Гладкость относительно модели предыдущей итерации.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="133"/>
        <source>Norm</source>
        <translation>Норма</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="134"/>
        <source>Norm of the smoothness term.</source>
        <translation>Норма члена гладкости.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="135"/>
        <source>L0</source>
        <translation>L0</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="136"/>
        <source>L0 norm: compact bodies with sharp edges.</source>
        <translation>Норма L0: компактные тела с резкими границами.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="137"/>
        <source>L1</source>
        <translation>L1</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="138"/>
        <source>L1 norm: blocky models.</source>
        <translation>Норма L1: блочные модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="139"/>
        <source>L2</source>
        <translation>L2</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="140"/>
        <source>L2 norm: smooth models.</source>
        <translation>Норма L2: гладкие модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="142"/>
        <source>Diagonal filter</source>
        <translation>Диагональный фильтр</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="143"/>
        <source>The smoothness term also ties each cell to its diagonal neighbours.</source>
        <translation>Член гладкости связывает каждую ячейку и с её соседями по диагонали.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="145"/>
        <source>Robust</source>
        <translation>Робастный</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="146"/>
        <source>Robust smoothness term: large jumps between cells cost less.</source>
        <translation>Робастный член гладкости: большие скачки между ячейками штрафуются слабее.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="147"/>
        <source>Resolution</source>
        <translation>Разрешение</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="148"/>
        <source>Depth weighting of the sensitivities: the larger the factor, the deeper the model bodies.</source>
        <translation>Глубинное взвешивание чувствительностей: чем больше множитель, тем глубже тела модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="150"/>
        <source>Native</source>
        <translation>Исходное</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="151"/>
        <source>No depth weighting.</source>
        <translation>Без глубинного взвешивания.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="152"/>
        <source>x 1</source>
        <translation>x 1</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="153"/>
        <source>Weak depth weighting.</source>
        <translation>Слабое глубинное взвешивание.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="154"/>
        <source>x 2</source>
        <translation>x 2</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="155"/>
        <source>Moderate depth weighting.</source>
        <translation>Умеренное глубинное взвешивание.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="156"/>
        <source>x 4</source>
        <translation>x 4</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="157"/>
        <source>Strong depth weighting.</source>
        <translation>Сильное глубинное взвешивание.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="158"/>
        <source>x 8</source>
        <translation>x 8</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="159"/>
        <source>Strongest depth weighting.</source>
        <translation>Самое сильное глубинное взвешивание.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="162"/>
        <source>PseudoLog norm</source>
        <translation>Псевдологарифмическая норма</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="163"/>
        <source>Pseudo-logarithmic parameters: the model stays within the limits of its cells.</source>
        <translation>Псевдологарифмические параметры: модель остаётся в пределах, заданных для её ячеек.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="165"/>
        <source>Cross-gradient</source>
        <translation>Перекрёстный градиент</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="166"/>
        <source>Joint inversion coupled to the other potential field&apos;s model or to seismic data.</source>
        <translation>Совместная инверсия, связанная с моделью другого потенциального поля или с сейсмическими данными.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="168"/>
        <source>Pushing factor</source>
        <translation>Коэффициент связи</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="169"/>
        <source>Weight of the coupling term.</source>
        <translation>Вес члена связи.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="170"/>
        <source>Off-layers num</source>
        <translation>Число исключённых слоёв</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="171"/>
        <source>Number of top mesh rows left out of the coupling.</source>
        <translation>Число верхних рядов сетки, не участвующих в связи.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="172"/>
        <source>MinMax range</source>
        <translation>Диапазон MinMax</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="173"/>
        <source>Value range of the partner model.</source>
        <translation>Диапазон значений связанной модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="174"/>
        <source>CC criteria</source>
        <translation>Критерий корреляции</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="175"/>
        <source>Couple the models by their correlation instead of their cross-gradients.</source>
        <translation>Связывать модели по их корреляции вместо перекрёстных градиентов.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="178"/>
        <source>Invert</source>
        <translation>Инвертировать</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="179"/>
        <source>Invert both potential fields jointly.</source>
        <translation>Инвертировать оба потенциальных поля совместно.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="180"/>
        <location filename="../src/app/menu_table.cpp" line="335"/>
        <source>Seismic data</source>
        <translation>Сейсмические данные</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="181"/>
        <source>Couple the model to the seismic refraction data.</source>
        <translation>Связать модель с данными сейсморазведки МПВ.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="182"/>
        <source>BG image</source>
        <translation>Фоновое изображение</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="183"/>
        <source>Couple the model to the background picture of the section.</source>
        <translation>Связать модель с фоновым изображением разреза.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="184"/>
        <source>Lim based inv</source>
        <translation>Инверсия по пределам</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="185"/>
        <source>Limit-based inversion: the cell limits bound the parameters.</source>
        <translation>Инверсия по пределам: пределы ячеек ограничивают параметры.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="186"/>
        <source>With derivatives</source>
        <translation>С производными</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="187"/>
        <source>Fit the field derivatives as well, as extra data.</source>
        <translation>Подбирать также производные поля как дополнительные данные.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="188"/>
        <source>Layered term</source>
        <translation>Слоистый член</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="189"/>
        <source>Extra layered term: favours horizontally layered models.</source>
        <translation>Дополнительный слоистый член: предпочтение горизонтально-слоистым моделям.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="190"/>
        <location filename="../src/app/menu_table.cpp" line="303"/>
        <source>Model</source>
        <translation>Модель</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="191"/>
        <source>How the model section is shown.</source>
        <translation>Как показывается разрез модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="192"/>
        <source>Block-section</source>
        <translation>Блоковый разрез</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="193"/>
        <source>The model as blocks, one colour per cell.</source>
        <translation>Модель в виде блоков, один цвет на ячейку.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="194"/>
        <source>Smooth-section</source>
        <translation>Гладкий разрез</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="195"/>
        <source>The model smoothly interpolated between cells.</source>
        <translation>Модель, плавно интерполированная между ячейками.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="197"/>
        <source>Contour-section</source>
        <translation>Изолинейный разрез</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="198"/>
        <source>The model as contours.</source>
        <translation>Модель в виде изолиний.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="200"/>
        <source>Infinite borders</source>
        <translation>Бесконечные края</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="201"/>
        <source>The outer cells reach to infinity; sets their horizontal distance.</source>
        <translation>Крайние ячейки продолжаются до бесконечности; задаёт их горизонтальную протяжённость.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="203"/>
        <source>X:Z=1:1 scale</source>
        <translation>Масштаб X:Z=1:1</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="204"/>
        <source>Equal scales along X and Z on the model section.</source>
        <translation>Одинаковые масштабы по X и Z на разрезе модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="205"/>
        <source>Synchronized zoom</source>
        <translation>Синхронное увеличение</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="206"/>
        <source>Zoom and scroll the data graph and the model section together.</source>
        <translation>Увеличивать и прокручивать график данных и разрез модели вместе.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="208"/>
        <source>Extend bottom</source>
        <translation>Продлить низ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="209"/>
        <source>The bottom row of cells reaches down to infinity.</source>
        <translation>Нижний ряд ячеек продолжается вниз до бесконечности.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="211"/>
        <source>Show modeler tools</source>
        <translation>Показать инструменты моделирования</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="212"/>
        <source>The tool window of the mesh editor.</source>
        <translation>Окно инструментов редактора сетки.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="213"/>
        <source>Set 1D model </source>
        <translation>Задать 1D модель </translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="214"/>
        <source>A start model from layers, with constraints.</source>
        <translation>Стартовая модель из слоёв, с ограничениями.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="215"/>
        <source>Topography</source>
        <translation>Рельеф</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="216"/>
        <source>The relief of the active line.</source>
        <translation>Рельеф активного профиля.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="217"/>
        <source>Topo coefficient</source>
        <translation>Коэффициент рельефа</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="218"/>
        <source>How far down the mesh follows the relief.</source>
        <translation>Насколько глубоко сетка повторяет рельеф.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="220"/>
        <source>Import topography</source>
        <translation>Импорт рельефа</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="221"/>
        <source>Import the relief of the line from a file.</source>
        <translation>Импортировать рельеф профиля из файла.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="222"/>
        <source>Remove topography</source>
        <translation>Убрать рельеф</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="223"/>
        <source>Flatten the relief; it can be restored.</source>
        <translation>Сделать рельеф плоским; его можно восстановить.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="224"/>
        <source>Restore topography</source>
        <translation>Восстановить рельеф</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="225"/>
        <source>Restore the removed relief.</source>
        <translation>Восстановить убранный рельеф.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="226"/>
        <source>Edit topography</source>
        <translation>Редактировать рельеф</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="227"/>
        <source>Edit the relief in a table.</source>
        <translation>Редактировать рельеф в таблице.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="228"/>
        <source>Denoise topography</source>
        <translation>Подавить шум рельефа</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="229"/>
        <source>Remove noise from the relief.</source>
        <translation>Убрать шум из рельефа.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="230"/>
        <source>Smooth topography</source>
        <translation>Сгладить рельеф</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="231"/>
        <source>Smooth the relief.</source>
        <translation>Сгладить рельеф.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="232"/>
        <source>Set by mouse</source>
        <translation>Задать мышью</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="233"/>
        <source>Draw the relief on the section with the mouse.</source>
        <translation>Нарисовать рельеф на разрезе мышью.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="236"/>
        <source>Import 3D topography</source>
        <translation>Импорт 3D рельефа</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="237"/>
        <source>Import a relief grid; every line takes its relief from it.</source>
        <translation>Импортировать сеть рельефа; каждый профиль берёт рельеф из неё.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="238"/>
        <source>Bing topography</source>
        <translation>Рельеф Bing</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="239"/>
        <source>Elevations of the stations from the online map service.</source>
        <translation>Высоты пунктов из онлайн-картографического сервиса.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="242"/>
        <source>Splined intermediate</source>
        <translation>Сплайн между пунктами</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="243"/>
        <source>Spline interpolation of the relief between stations.</source>
        <translation>Сплайн-интерполяция рельефа между пунктами.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="245"/>
        <source>Absolute coordinates</source>
        <translation>Абсолютные координаты</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="246"/>
        <source>Depths shown as absolute elevations.</source>
        <translation>Глубины показываются как абсолютные отметки.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="247"/>
        <source>Extended nodes</source>
        <translation>Продлённые узлы</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="248"/>
        <source>The relief continues beyond the first and the last station.</source>
        <translation>Рельеф продолжается за первый и последний пункты.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="249"/>
        <source>Boreholes</source>
        <translation>Скважины</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="250"/>
        <source>Boreholes with logging curves and lithological columns.</source>
        <translation>Скважины с каротажными кривыми и литологическими колонками.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="252"/>
        <source>Create/Edit borehole data</source>
        <translation>Создать/изменить данные скважин</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="253"/>
        <source>Create or edit boreholes.</source>
        <translation>Создать или изменить скважины.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="254"/>
        <source>Load borehole data</source>
        <translation>Загрузить данные скважин</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="255"/>
        <source>Load boreholes from a file.</source>
        <translation>Загрузить скважины из файла.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="257"/>
        <source>Remove borehole data</source>
        <translation>Удалить данные скважин</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="258"/>
        <source>Remove the boreholes from the project.</source>
        <translation>Удалить скважины из проекта.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="259"/>
        <source>Set column&apos;s width</source>
        <translation>Ширина колонок</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="260"/>
        <source>Width of the borehole columns on the sections.</source>
        <translation>Ширина колонок скважин на разрезах.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="261"/>
        <source>Import/Export</source>
        <translation>Импорт/экспорт</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="262"/>
        <source>Model and data files, background pictures and exports.</source>
        <translation>Файлы моделей и данных, фоновые изображения и экспорт.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="263"/>
        <source>Import model/data</source>
        <translation>Импорт модели/данных</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="264"/>
        <source>Import a model or a data section to show beside the model.</source>
        <translation>Импортировать модель или разрез данных для показа рядом с моделью.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="265"/>
        <source>Remove model/data</source>
        <translation>Удалить модель/данные</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="266"/>
        <source>Remove the imported models and data.</source>
        <translation>Удалить импортированные модели и данные.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="268"/>
        <source>Model parts</source>
        <translation>Части модели</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="269"/>
        <source>Cell selections and 1D logs of the model.</source>
        <translation>Выделения ячеек и одномерные колонки модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="270"/>
        <source>Load selection</source>
        <translation>Загрузить выделение</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="271"/>
        <source>Load a cell selection from a file.</source>
        <translation>Загрузить выделение ячеек из файла.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="272"/>
        <source>Save selection</source>
        <translation>Сохранить выделение</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="273"/>
        <source>Save the cell selection to a file.</source>
        <translation>Сохранить выделение ячеек в файл.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="275"/>
        <source>Load 1D log</source>
        <translation>Загрузить 1D колонку</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="276"/>
        <source>Load a 1D log into the model.</source>
        <translation>Загрузить одномерную колонку в модель.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="277"/>
        <source>Extract 1D log</source>
        <translation>Извлечь 1D колонку</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="278"/>
        <source>Extract a vertical 1D log of the model.</source>
        <translation>Извлечь вертикальную одномерную колонку модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="280"/>
        <source>Save MOD1D/2D file</source>
        <translation>Сохранить файл MOD1D/2D</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="281"/>
        <source>Save the model as a MOD1D/MOD2D text file.</source>
        <translation>Сохранить модель в текстовый файл MOD1D/MOD2D.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="282"/>
        <source>Load MOD1D/2D file</source>
        <translation>Загрузить файл MOD1D/2D</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="283"/>
        <source>Load a model from a MOD1D/MOD2D text file.</source>
        <translation>Загрузить модель из текстового файла MOD1D/MOD2D.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="285"/>
        <source>Background</source>
        <translation>Фон</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="286"/>
        <source>The background picture of the model section.</source>
        <translation>Фоновое изображение разреза модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="287"/>
        <source>Load background image</source>
        <translation>Загрузить фоновое изображение</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="288"/>
        <source>Load a picture, a SEG-Y file or a section file as the background of the section.</source>
        <translation>Загрузить изображение, файл SEG-Y или файл разреза как фон разреза.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="291"/>
        <source>Remove background image</source>
        <translation>Удалить фоновое изображение</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="292"/>
        <location filename="../src/app/menu_table.cpp" line="389"/>
        <source>Remove the background picture.</source>
        <translation>Удалить фоновое изображение.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="294"/>
        <source>Show background image</source>
        <translation>Показать фоновое изображение</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="295"/>
        <source>Show or hide the background picture.</source>
        <translation>Показать или скрыть фоновое изображение.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="296"/>
        <source>Change sizes</source>
        <translation>Изменить размеры</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="297"/>
        <source>Change the position and the size of the background picture.</source>
        <translation>Изменить положение и размер фонового изображения.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="298"/>
        <source>Create shaded map</source>
        <translation>Создать теневую карту</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="299"/>
        <source>A shaded-relief picture of the model as the background.</source>
        <translation>Теневое изображение модели в качестве фона.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="301"/>
        <source>Export to Excel</source>
        <translation>Экспорт в Excel</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="302"/>
        <source>Export to a spreadsheet.</source>
        <translation>Экспорт в электронную таблицу.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="304"/>
        <source>The model as a spreadsheet.</source>
        <translation>Модель в виде электронной таблицы.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="305"/>
        <source>Export model to DXF</source>
        <translation>Экспорт модели в DXF</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="306"/>
        <source>The model as a DXF drawing.</source>
        <translation>Модель в виде чертежа DXF.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="308"/>
        <source>Export model to geosoft</source>
        <translation>Экспорт модели в Geosoft</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="309"/>
        <source>The model as a Geosoft table.</source>
        <translation>Модель в виде таблицы Geosoft.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="311"/>
        <source>Export model to SEG-Y</source>
        <translation>Экспорт модели в SEG-Y</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="312"/>
        <source>The model as SEG-Y traces.</source>
        <translation>Модель в виде трасс SEG-Y.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="314"/>
        <source>Draw model in Surfer</source>
        <translation>Нарисовать модель в Surfer</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="315"/>
        <source>Draw the model section in Surfer.</source>
        <translation>Нарисовать разрез модели в Surfer.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="316"/>
        <source>Extra</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="317"/>
        <source>More model tools and display settings.</source>
        <translation>Дополнительные средства работы с моделью и настройки отображения.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="318"/>
        <source>Model smooth/raster</source>
        <translation>Сглаживание/растр модели</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="319"/>
        <source>Smooth the model cells or merge them into a coarser raster.</source>
        <translation>Сгладить ячейки модели или объединить их в более крупный растр.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="321"/>
        <source>Gravity&amp;&amp;Magnetic sections</source>
        <translation>Гравитационный и магнитный разрезы</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="322"/>
        <source>The gravity and the magnetic section of the line side by side.</source>
        <translation>Гравитационный и магнитный разрезы профиля рядом.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="324"/>
        <source>Smooth contours</source>
        <translation>Сглаженные изолинии</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="325"/>
        <source>Contours from smoothed node values; the caption shows the number of passes.</source>
        <translation>Изолинии по сглаженным значениям в узлах; в названии указано число проходов.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="327"/>
        <source>Bitmap output settings</source>
        <translation>Параметры вывода изображений</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="328"/>
        <source>Size and resolution of exported pictures.</source>
        <translation>Размер и разрешение экспортируемых изображений.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="329"/>
        <source>Gradients multiplier</source>
        <translation>Множитель градиентов</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="330"/>
        <source>Factor applied to the gradient components on the data graph.</source>
        <translation>Множитель для градиентных компонент на графике данных.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="331"/>
        <source>Model histogram</source>
        <translation>Гистограмма модели</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="332"/>
        <source>Histogram of the model values against the colour scale.</source>
        <translation>Гистограмма значений модели на фоне цветовой шкалы.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="333"/>
        <source>Set user isolines</source>
        <translation>Задать изолинии</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="334"/>
        <source>Isoline levels of the contour section.</source>
        <translation>Уровни изолиний изолинейного разреза.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="336"/>
        <source>Seismic refraction first arrivals of the line.</source>
        <translation>Первые вступления сейсморазведки МПВ по профилю.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="337"/>
        <source>Load SRT data</source>
        <translation>Загрузить данные МПВ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="338"/>
        <source>Load seismic refraction first arrivals.</source>
        <translation>Загрузить первые вступления сейсморазведки МПВ.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="339"/>
        <source>Show SRT plot</source>
        <translation>Показать график МПВ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="340"/>
        <source>The travel-time plot.</source>
        <translation>График годографов.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="342"/>
        <source>Invert SRT data</source>
        <translation>Инвертировать данные МПВ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="343"/>
        <source>Include the seismic data in the joint inversion.</source>
        <translation>Включить сейсмические данные в совместную инверсию.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="344"/>
        <source>Set weight of SRT</source>
        <translation>Вес данных МПВ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="345"/>
        <source>Weight of the seismic data in the joint inversion.</source>
        <translation>Вес сейсмических данных в совместной инверсии.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="346"/>
        <source>TDEM data</source>
        <translation>Данные ЗСБ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="347"/>
        <source>Time-domain electromagnetic soundings of the line.</source>
        <translation>Зондирования становлением поля по профилю.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="348"/>
        <source>Load TDEM data</source>
        <translation>Загрузить данные ЗСБ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="349"/>
        <source>Load time-domain electromagnetic soundings.</source>
        <translation>Загрузить зондирования становлением поля.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="350"/>
        <source>Show TDEM data</source>
        <translation>Показать данные ЗСБ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="351"/>
        <source>The TDEM sounding plot.</source>
        <translation>График зондирований ЗСБ.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="353"/>
        <source>Invert TDEM data</source>
        <translation>Инвертировать данные ЗСБ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="354"/>
        <source>Include the TDEM soundings in the joint inversion.</source>
        <translation>Включить зондирования ЗСБ в совместную инверсию.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="355"/>
        <source>Set weight of TDEM</source>
        <translation>Вес данных ЗСБ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="356"/>
        <source>Weight of the TDEM soundings in the joint inversion.</source>
        <translation>Вес зондирований ЗСБ в совместной инверсии.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="357"/>
        <source>VES data</source>
        <translation>Данные ВЭЗ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="358"/>
        <source>Vertical electrical soundings of the line.</source>
        <translation>Вертикальные электрические зондирования по профилю.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="359"/>
        <source>Load VES data</source>
        <translation>Загрузить данные ВЭЗ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="360"/>
        <source>Load vertical electrical soundings.</source>
        <translation>Загрузить вертикальные электрические зондирования.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="361"/>
        <source>Invert VES data</source>
        <translation>Инвертировать данные ВЭЗ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="362"/>
        <source>Include the VES soundings in the joint inversion.</source>
        <translation>Включить зондирования ВЭЗ в совместную инверсию.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="363"/>
        <source>Set weight of VES</source>
        <translation>Вес данных ВЭЗ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="364"/>
        <source>Weight of the VES soundings in the joint inversion.</source>
        <translation>Вес зондирований ВЭЗ в совместной инверсии.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="366"/>
        <source>Show VES plot</source>
        <translation>Показать график ВЭЗ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="367"/>
        <source>The VES sounding plot.</source>
        <translation>График зондирований ВЭЗ.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="368"/>
        <source>MT data</source>
        <translation>Данные МТЗ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="369"/>
        <source>Magnetotelluric soundings of the line.</source>
        <translation>Магнитотеллурические зондирования по профилю.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="370"/>
        <source>Load MT data</source>
        <translation>Загрузить данные МТЗ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="371"/>
        <source>Load magnetotelluric soundings.</source>
        <translation>Загрузить магнитотеллурические зондирования.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="372"/>
        <source>Invert MT data</source>
        <translation>Инвертировать данные МТЗ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="373"/>
        <source>Include the MT soundings in the joint inversion.</source>
        <translation>Включить зондирования МТЗ в совместную инверсию.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="374"/>
        <source>Set weight of MT</source>
        <translation>Вес данных МТЗ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="375"/>
        <source>Weight of the MT soundings in the joint inversion.</source>
        <translation>Вес зондирований МТЗ в совместной инверсии.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="377"/>
        <source>Show MT plot</source>
        <translation>Показать график МТЗ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="378"/>
        <source>The MT sounding plot.</source>
        <translation>График зондирований МТЗ.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="379"/>
        <source>Modeling</source>
        <translation>Моделирование</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="380"/>
        <source>Polygonal modelling.</source>
        <translation>Моделирование многоугольниками.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="381"/>
        <source>Set model size</source>
        <translation>Задать размер модели</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="382"/>
        <source>Size of the polygon model&apos;s box.</source>
        <translation>Размер области модели из многоугольников.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="383"/>
        <source>Set default size</source>
        <translation>Размер по умолчанию</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="384"/>
        <source>The model box of the mesh.</source>
        <translation>Область модели по сетке.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="386"/>
        <source>Show background</source>
        <translation>Показать фон</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="387"/>
        <source>Show the background picture.</source>
        <translation>Показать фоновое изображение.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="388"/>
        <source>Remove background</source>
        <translation>Удалить фон</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="392"/>
        <source>Get values from mesh</source>
        <translation>Взять значения из сетки</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="393"/>
        <source>Each polygon takes the mean value of the mesh cells under it.</source>
        <translation>Каждый многоугольник получает среднее значение ячеек сетки под ним.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="396"/>
        <source>Set values to mesh</source>
        <translation>Записать значения в сетку</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="397"/>
        <source>Write the polygons&apos; values into the mesh cells.</source>
        <translation>Записать значения многоугольников в ячейки сетки.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="399"/>
        <source>Remove all polygons</source>
        <translation>Удалить все многоугольники</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="400"/>
        <source>Remove every polygon of the model.</source>
        <translation>Удалить все многоугольники модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="401"/>
        <source>Copy poygons</source>
        <translation>Копировать многоугольники</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="402"/>
        <source>Copy the polygons to the clipboard.</source>
        <translation>Копировать многоугольники в буфер обмена.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="403"/>
        <source>Paste polygons</source>
        <translation>Вставить многоугольники</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="404"/>
        <source>Paste polygons from the clipboard.</source>
        <translation>Вставить многоугольники из буфера обмена.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="405"/>
        <source>Save polygons</source>
        <translation>Сохранить многоугольники</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="406"/>
        <source>Save the polygons to a file.</source>
        <translation>Сохранить многоугольники в файл.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="407"/>
        <source>Load polygons</source>
        <translation>Загрузить многоугольники</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="408"/>
        <source>Load polygons from a file.</source>
        <translation>Загрузить многоугольники из файла.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="410"/>
        <source>Export to CAD</source>
        <translation>Экспорт в САПР</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="411"/>
        <source>The polygons as a CAD drawing.</source>
        <translation>Многоугольники в виде чертежа САПР.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="414"/>
        <source>Display ColorScale</source>
        <translation>Показать цветовую шкалу</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="415"/>
        <source>Show the colour scale beside the polygon model.</source>
        <translation>Показать цветовую шкалу рядом с моделью из многоугольников.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="417"/>
        <source>Colors from ColorScale</source>
        <translation>Цвета по цветовой шкале</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="418"/>
        <source>Fill the polygons with the colour of their value on the colour scale.</source>
        <translation>Заливать многоугольники цветом их значения на цветовой шкале.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="420"/>
        <source>Auto recalc</source>
        <translation>Автопересчёт</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="421"/>
        <source>Recalculate the field after every polygon edit.</source>
        <translation>Пересчитывать поле после каждого изменения многоугольников.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="422"/>
        <source>Layered</source>
        <translation>Слоистая</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="423"/>
        <source>Arbitrary layered modelling.</source>
        <translation>Моделирование произвольно-слоистой средой.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="424"/>
        <source>Model constructor</source>
        <translation>Конструктор модели</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="425"/>
        <source>Build the layered model.</source>
        <translation>Построить слоистую модель.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="426"/>
        <source>Save to mesh</source>
        <translation>Записать в сетку</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="427"/>
        <source>Write the layered model into the mesh.</source>
        <translation>Записать слоистую модель в сетку.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="428"/>
        <source>Load from mesh</source>
        <translation>Взять из сетки</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="429"/>
        <source>Layers from the mesh model.</source>
        <translation>Слои по сеточной модели.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="430"/>
        <source>Invert boundaries</source>
        <translation>Инвертировать границы</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="431"/>
        <source>Invert the boundaries of the layers as well as their values.</source>
        <translation>Подбирать границы слоёв наряду с их значениями.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="433"/>
        <source>Draw labels</source>
        <translation>Подписи</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="434"/>
        <source>Values of the layers on the section.</source>
        <translation>Значения слоёв на разрезе.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="435"/>
        <source>Transparent</source>
        <translation>Прозрачные</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="436"/>
        <source>Layers drawn transparent over the section.</source>
        <translation>Слои рисуются прозрачными поверх разреза.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="437"/>
        <source>Edit mode</source>
        <translation>Режим правки</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="438"/>
        <source>Edit the layer boundaries with the mouse.</source>
        <translation>Править границы слоёв мышью.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="440"/>
        <source>Save layers</source>
        <translation>Сохранить слои</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="441"/>
        <source>Save the layers to a file.</source>
        <translation>Сохранить слои в файл.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="442"/>
        <source>Load layers</source>
        <translation>Загрузить слои</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="443"/>
        <source>Load layers from a file.</source>
        <translation>Загрузить слои из файла.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="444"/>
        <source>Buffer</source>
        <translation>Буфер</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="445"/>
        <source>Up to five models of the line kept for comparison.</source>
        <translation>До пяти моделей профиля, сохранённых для сравнения.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="446"/>
        <source>Model 1</source>
        <translation>Модель 1</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="447"/>
        <source>Model buffer 1.</source>
        <translation>Буфер модели 1.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="448"/>
        <source>Model 2</source>
        <translation>Модель 2</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="449"/>
        <source>Model buffer 2.</source>
        <translation>Буфер модели 2.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="450"/>
        <source>Model 3</source>
        <translation>Модель 3</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="451"/>
        <source>Model buffer 3.</source>
        <translation>Буфер модели 3.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="452"/>
        <source>Model 4</source>
        <translation>Модель 4</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="453"/>
        <source>Model buffer 4.</source>
        <translation>Буфер модели 4.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="454"/>
        <source>Model 5</source>
        <translation>Модель 5</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="455"/>
        <source>Model buffer 5.</source>
        <translation>Буфер модели 5.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="457"/>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="458"/>
        <source>The buffered models side by side.</source>
        <translation>Модели из буфера рядом друг с другом.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="459"/>
        <source>Operations</source>
        <translation>Операции</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="460"/>
        <source>Corrections of the observed data of the active method.</source>
        <translation>Поправки наблюдённых данных активного метода.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="461"/>
        <source>Line operations</source>
        <translation>Операции над профилем</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="462"/>
        <source>The operations below act on the active line.</source>
        <translation>Операции ниже действуют на активный профиль.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="464"/>
        <location filename="../src/app/menu_table.cpp" line="497"/>
        <source>Bouguer&amp;&amp;Free Air</source>
        <translation>Буге и в свободном воздухе</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="465"/>
        <source>Bouguer and free-air reduction of the line.</source>
        <translation>Редукция Буге и в свободном воздухе по профилю.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="467"/>
        <location filename="../src/app/menu_table.cpp" line="500"/>
        <source>Subtract incident field </source>
        <translation>Вычесть нормальное поле </translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="468"/>
        <source>Subtract the incident field from the line&apos;s magnetic data.</source>
        <translation>Вычесть нормальное поле из магнитных данных профиля.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="470"/>
        <location filename="../src/app/menu_table.cpp" line="504"/>
        <source>Subtract median value</source>
        <translation>Вычесть медиану</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="471"/>
        <source>Subtract the median of the line&apos;s data.</source>
        <translation>Вычесть медиану данных профиля.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="473"/>
        <location filename="../src/app/menu_table.cpp" line="507"/>
        <source>Subtract user(med) value </source>
        <translation>Вычесть значение пользователя (мед.) </translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="474"/>
        <source>Subtract a value you enter from the line&apos;s data; the median is offered.</source>
        <translation>Вычесть введённое значение из данных профиля; предлагается медиана.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="477"/>
        <source>Subtract median in window</source>
        <translation>Вычесть медиану в окне</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="478"/>
        <source>Subtract the median in a moving window.</source>
        <translation>Вычесть медиану в скользящем окне.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="480"/>
        <source>Subtract fields from height</source>
        <translation>Вычесть поле с высоты</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="481"/>
        <source>Subtract the field continued from a height.</source>
        <translation>Вычесть поле, пересчитанное с высоты.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="482"/>
        <source>Reduce to pole</source>
        <translation>Приведение к полюсу</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="483"/>
        <source>Reduce the line&apos;s magnetic data to the pole.</source>
        <translation>Привести магнитные данные профиля к полюсу.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="484"/>
        <location filename="../src/app/menu_table.cpp" line="510"/>
        <source>Smooth data</source>
        <translation>Сгладить данные</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="485"/>
        <source>Smooth the line&apos;s data.</source>
        <translation>Сгладить данные профиля.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="487"/>
        <location filename="../src/app/menu_table.cpp" line="513"/>
        <source>Return to original data</source>
        <translation>Вернуть исходные данные</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="488"/>
        <source>The line&apos;s data as read from the file.</source>
        <translation>Данные профиля, как они прочитаны из файла.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="490"/>
        <location filename="../src/app/menu_table.cpp" line="516"/>
        <source>Calculated-&gt;Observed</source>
        <translation>Расчётные-&gt;Наблюдённые</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="491"/>
        <source>The calculated values of the line become its observed values.</source>
        <translation>Расчётные значения профиля становятся его наблюдёнными значениями.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="494"/>
        <source>Areal operations</source>
        <translation>Площадные операции</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="495"/>
        <source>The operations below act on all lines.</source>
        <translation>Операции ниже действуют на все профили.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="498"/>
        <source>Bouguer and free-air reduction of all lines.</source>
        <translation>Редукция Буге и в свободном воздухе по всем профилям.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="501"/>
        <source>Subtract the incident field from the magnetic data of all lines.</source>
        <translation>Вычесть нормальное поле из магнитных данных всех профилей.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="505"/>
        <source>Subtract the median of all lines&apos; data.</source>
        <translation>Вычесть медиану данных всех профилей.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="508"/>
        <source>Subtract a value you enter from all lines&apos; data; the median is offered.</source>
        <translation>Вычесть введённое значение из данных всех профилей; предлагается медиана.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="511"/>
        <source>Smooth the data of all lines.</source>
        <translation>Сгладить данные всех профилей.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="514"/>
        <source>The data of all lines as read from the file.</source>
        <translation>Данные всех профилей, как они прочитаны из файла.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="517"/>
        <source>The calculated values of all lines become their observed values.</source>
        <translation>Расчётные значения всех профилей становятся их наблюдёнными значениями.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="520"/>
        <source>Equialent layer</source>
        <translation>Эквивалентный слой</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="521"/>
        <source>Equivalent-layer continuation and reduction.</source>
        <translation>Пересчёт и редукция методом эквивалентного слоя.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="522"/>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="523"/>
        <source>The manual, the server, updates, news and messages to the authors.</source>
        <translation>Руководство, сервер, обновления, новости и сообщения авторам.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="525"/>
        <source>Manual</source>
        <translation>Руководство</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="526"/>
        <source>Open the manual.</source>
        <translation>Открыть руководство.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="527"/>
        <source>Server</source>
        <translation>Сервер</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="528"/>
        <source>The server of news and updates.</source>
        <translation>Сервер новостей и обновлений.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="530"/>
        <location filename="../src/app/menu_table.cpp" line="532"/>
        <source>Take news and updates from this server.</source>
        <translation>Получать новости и обновления с этого сервера.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="533"/>
        <source>Check for updates</source>
        <translation>Проверить обновления</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="534"/>
        <source>Compare this program with the latest version on the server.</source>
        <translation>Сравнить эту программу с последней версией на сервере.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="536"/>
        <source>ERROR!!! Set default values</source>
        <translation>ОШИБКА!!! Восстановить значения по умолчанию</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="537"/>
        <source>Reset all settings and rerun software as it was first time.</source>
        <translation>Сбросить все настройки и запустить программу как в первый раз.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="538"/>
        <source>Bing maps api_key</source>
        <translation>Ключ api_key карт Bing</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="539"/>
        <source>If bing maps doesn&apos;t appear, use your own bing api key here to get maps from server.</source>
        <translation>Если карты Bing не появляются, введите здесь свой ключ Bing API, чтобы получать карты с сервера.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="541"/>
        <source>Show news</source>
        <translation>Показывать новости</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="542"/>
        <source>The authors&apos; news at start.</source>
        <translation>Новости авторов при запуске.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="543"/>
        <source>Send message to us</source>
        <translation>Написать нам</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="544"/>
        <source>Send a message to the authors.</source>
        <translation>Отправить сообщение авторам.</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="549"/>
        <source>Remove point</source>
        <translation>Удалить точку</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="550"/>
        <source>Bad point</source>
        <translation>Плохая точка</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="551"/>
        <source>Good point</source>
        <translation>Хорошая точка</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="554"/>
        <source>Probability inversion</source>
        <translation>Вероятностная инверсия</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="556"/>
        <source>Compact probability inversion </source>
        <translation>Компактная вероятностная инверсия </translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="558"/>
        <source>Downwarding</source>
        <translation>Пересчёт вниз</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="560"/>
        <source>Windowed</source>
        <translation>В окне</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="562"/>
        <source>Gravity</source>
        <translation>Гравиметрия</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="563"/>
        <source>Magnetic</source>
        <translation>Магнитометрия</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="564"/>
        <source>X-nodes</source>
        <translation>X-узлы</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="565"/>
        <source>Z-nodes</source>
        <translation>Z-узлы</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="567"/>
        <source>Par inversion</source>
        <translation>Инверсия параметров</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="569"/>
        <source>Z nodes inversion</source>
        <translation>Инверсия Z узлов</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="571"/>
        <source>X nodes inversion</source>
        <translation>Инверсия X узлов</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="573"/>
        <source>ZX nodes inversion</source>
        <translation>Инверсия ZX узлов</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="575"/>
        <source>PZ inversion</source>
        <translation>Инверсия PZ</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="577"/>
        <source>PZX inversion</source>
        <translation>Инверсия PZX</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="583"/>
        <source>Open data file</source>
        <translation>Открыть файл данных</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="584"/>
        <source>Save data file</source>
        <translation>Сохранить файл данных</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="585"/>
        <source>Mesh mode</source>
        <translation>Сеточный режим</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="587"/>
        <source>Polygonal forward modeling</source>
        <translation>Прямое моделирование многоугольниками</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="589"/>
        <source>Arbitrary layered mode</source>
        <translation>Произвольно-слоистый режим</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="591"/>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="592"/>
        <source>Gravity mode</source>
        <translation>Гравиразведка</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="593"/>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="594"/>
        <source>Magnetic mode</source>
        <translation>Магниторазведка</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="596"/>
        <source>Forward problem</source>
        <translation>Прямая задача</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="598"/>
        <source>Run inversion</source>
        <translation>Запустить инверсию</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="599"/>
        <source>ED</source>
        <translation>ED</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="600"/>
        <source>Euler deconvolution</source>
        <translation>Деконволюция Эйлера</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="602"/>
        <source>Fast transformation or settings [right click for options]</source>
        <translation>Быстрая трансформация или настройки [правый щелчок — параметры]</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="604"/>
        <source>UnDo Left click
ReDo Right click</source>
        <translation>Отменить: левый щелчок
Вернуть: правый щелчок</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="606"/>
        <source>Active survey line</source>
        <translation>Активный профиль</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="614"/>
        <source>Surface</source>
        <translation>Поверхность</translation>
    </message>
    <message>
        <location filename="../src/app/menu_table.cpp" line="615"/>
        <source>Borehole</source>
        <translation>Скважина</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../src/app/section_presentation.cpp" line="16"/>
        <source>Magnetic susceptibility section</source>
        <translation>Разрез магнитной восприимчивости</translation>
    </message>
    <message>
        <location filename="../src/app/section_presentation.cpp" line="17"/>
        <source>Density section</source>
        <translation>Плотностной разрез</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <location filename="../src/app/tests/startup_test.cpp" line="76"/>
        <location filename="../src/app/tests/startup_test.cpp" line="79"/>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>kestrane::DataGraphs</name>
    <message>
        <location filename="../src/app/data_graphs.cpp" line="58"/>
        <source>Remove point</source>
        <translation>Удалить точку</translation>
    </message>
    <message>
        <location filename="../src/app/data_graphs.cpp" line="60"/>
        <source>Bad point</source>
        <translation>Плохая точка</translation>
    </message>
    <message>
        <location filename="../src/app/data_graphs.cpp" line="62"/>
        <source>Good point</source>
        <translation>Хорошая точка</translation>
    </message>
</context>
<context>
    <name>kestrane::MainWindowCommands</name>
    <message>
        <location filename="../src/app/main_commands.cpp" line="208"/>
        <source>Kestrane data file [*.gm] (*.gm)</source>
        <translation>Файл данных Kestrane [*.gm] (*.gm)</translation>
    </message>
    <message>
        <location filename="../src/app/main_commands.cpp" line="209"/>
        <source>Geosoft [*.xyz] (*.xyz)</source>
        <translation>Geosoft [*.xyz] (*.xyz)</translation>
    </message>
    <message>
        <location filename="../src/app/main_commands.cpp" line="213"/>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
</context>
<context>
    <name>kestrane::MinMaxDialog</name>
    <message>
        <location filename="../src/charts/min_max_dialog.cpp" line="80"/>
        <source>Set minimal value</source>
        <translation>Задайте минимальное значение</translation>
    </message>
    <message>
        <location filename="../src/charts/min_max_dialog.cpp" line="81"/>
        <source>Set maximal value</source>
        <translation>Задайте максимальное значение</translation>
    </message>
</context>
<context>
    <name>kestrane::OnlineServices</name>
    <message>
        <location filename="../src/app/online_services.cpp" line="60"/>
        <source>Problem with connection to server</source>
        <translation>Проблема соединения с сервером</translation>
    </message>
    <message>
        <location filename="../src/app/online_services.cpp" line="117"/>
        <source>Would you like to download lastest version?</source>
        <translation>Загрузить последнюю версию?</translation>
    </message>
    <message>
        <location filename="../src/app/online_services.cpp" line="124"/>
        <source>Last version : </source>
        <translation>Последняя версия : </translation>
    </message>
    <message>
        <location filename="../src/app/online_services.cpp" line="165"/>
        <source>No email!</source>
        <translation>Нет адреса электронной почты!</translation>
    </message>
    <message>
        <location filename="../src/app/online_services.cpp" line="172"/>
        <source>The message could not be sent.</source>
        <translation>Сообщение не удалось отправить.</translation>
    </message>
</context>
<context>
    <name>kestrane::Startup</name>
    <message>
        <location filename="../src/app/startup.cpp" line="98"/>
        <source>Kestrane could not start: %1</source>
        <translation>Kestrane не удалось запустить: %1</translation>
    </message>
</context>
<context>
    <name>kestrane::TMainForm</name>
    <message>
        <location filename="../src/app/main_form.cpp" line="195"/>
        <source>velocity block-section</source>
        <translation>скоростной блок-разрез</translation>
    </message>
    <message>
        <location filename="../src/app/main_form.cpp" line="249"/>
        <source>Use right click on mainmenu for hints</source>
        <translation>Правый щелчок по пункту главного меню показывает подсказку</translation>
    </message>
    <message>
        <location filename="../src/app/main_form.cpp" line="337"/>
        <source>Save changes to project?</source>
        <translation>Сохранить изменения в проекте?</translation>
    </message>
    <message>
        <location filename="../src/app/main_form.cpp" line="371"/>
        <source>The settings could not be written: %1</source>
        <translation>Не удалось записать настройки: %1</translation>
    </message>
    <message>
        <location filename="../src/app/main_form.cpp" line="436"/>
        <source>Reset all settings to their defaults? The program will close and start with the default settings next time.</source>
        <translation>Сбросить все настройки? Программа закроется и при следующем запуске начнёт работу с настройками по умолчанию.</translation>
    </message>
    <message>
        <location filename="../src/app/main_form.cpp" line="445"/>
        <source>Reload software</source>
        <translation>Перезапустите программу</translation>
    </message>
    <message>
        <location filename="../src/app/file_commands.cpp" line="46"/>
        <source>File not found - Kestrane_en.pdf</source>
        <translation>Файл не найден - Kestrane_en.pdf</translation>
    </message>
    <message>
        <location filename="../src/app/file_commands.cpp" line="59"/>
        <source>No text editor could be started for %1</source>
        <translation>Не удалось запустить текстовый редактор для %1</translation>
    </message>
</context>
<context>
    <name>kestrane::TTModelSection2d</name>
    <message>
        <location filename="../src/charts/section2d/mesh_section_editing.cpp" line="209"/>
        <source>Set parameter</source>
        <translation>Задать параметр</translation>
    </message>
</context>
<context>
    <name>kestrane::Tgradfrmsetup</name>
    <message>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="41"/>
        <source>Use ctrl+click on colorscale to add or remove color ticks.</source>
        <translation>Ctrl+щелчок по шкале цветов добавляет или удаляет опорный цвет.</translation>
    </message>
    <message>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="129"/>
        <source>Color palette</source>
        <translation>Цветовая палитра</translation>
    </message>
    <message>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="144"/>
        <source>Set of predefined color palettes</source>
        <translation>Набор готовых цветовых палитр</translation>
    </message>
    <message>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="149"/>
        <source>Continuous</source>
        <translation>Непрерывная</translation>
    </message>
    <message>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="150"/>
        <source>Interpolated or stepped palette</source>
        <translation>Интерполированная или ступенчатая палитра</translation>
    </message>
    <message>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="151"/>
        <source>N step</source>
        <translation>Число ступеней</translation>
    </message>
    <message>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="153"/>
        <source>Number of steps of stepped palette</source>
        <translation>Число ступеней ступенчатой палитры</translation>
    </message>
    <message>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="156"/>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="215"/>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="158"/>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="223"/>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="161"/>
        <source>Choose color from table for color ticks</source>
        <translation>Выберите цвет опорной точки из таблицы</translation>
    </message>
    <message>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="216"/>
        <source>Color scale files (*.csf *.clr)</source>
        <translation>Файлы цветовых шкал (*.csf *.clr)</translation>
    </message>
    <message>
        <location filename="../src/charts/grad_palette_dialog.cpp" line="224"/>
        <source>Color scale files (*.csf)</source>
        <translation>Файлы цветовых шкал (*.csf)</translation>
    </message>
</context>
<context>
    <name>kestrane::Thlpfrm</name>
    <message>
        <location filename="../src/app/help_window.cpp" line="12"/>
        <source>Help info</source>
        <translation>Подсказка</translation>
    </message>
</context>
<context>
    <name>kestrane::Tmsjfrm</name>
    <message>
        <location filename="../src/app/message_dialog.cpp" line="15"/>
        <source>Send message </source>
        <translation>Отправить сообщение </translation>
    </message>
    <message>
        <location filename="../src/app/message_dialog.cpp" line="26"/>
        <source>Send</source>
        <translation>Отправить</translation>
    </message>
    <message>
        <location filename="../src/app/message_dialog.cpp" line="31"/>
        <source>NAME</source>
        <translation>ИМЯ</translation>
    </message>
    <message>
        <location filename="../src/app/message_dialog.cpp" line="32"/>
        <source>COMPANY</source>
        <translation>ОРГАНИЗАЦИЯ</translation>
    </message>
    <message>
        <location filename="../src/app/message_dialog.cpp" line="33"/>
        <source>EMAIL</source>
        <translation>EMAIL</translation>
    </message>
    <message>
        <location filename="../src/app/message_dialog.cpp" line="36"/>
        <source>Messages not in English will be ignored</source>
        <translation>Сообщения не на английском языке не рассматриваются</translation>
    </message>
</context>
<context>
    <name>kestrane::Tprfrm</name>
    <message>
        <location filename="../src/app/progress_plot.cpp" line="30"/>
        <source>Inversion progress plot</source>
        <translation>График хода инверсии</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::AxisEditor</name>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="42"/>
        <source>Axis edit</source>
        <translation>Настройка оси</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="46"/>
        <source>Left axis edit</source>
        <translation>Настройка левой оси</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="47"/>
        <source>Right axis edit</source>
        <translation>Настройка правой оси</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="48"/>
        <source>Top axis edit</source>
        <translation>Настройка верхней оси</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="49"/>
        <source>Bottom axis edit</source>
        <translation>Настройка нижней оси</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="61"/>
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="65"/>
        <source>Logarithmic</source>
        <translation>Логарифмическая</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="66"/>
        <source>Inverted</source>
        <translation>Обратная</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="69"/>
        <source>Min dec</source>
        <translation>Мин. декада</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="70"/>
        <source>Rounded limits</source>
        <translation>Округлённые пределы</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="71"/>
        <source>Axis behind</source>
        <translation>Ось позади</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="72"/>
        <source>Draw ruler</source>
        <translation>Рисовать линейку</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="73"/>
        <source>Labels</source>
        <translation>Подписи</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="75"/>
        <source>Grid</source>
        <translation>Сетка</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="79"/>
        <source>Number of logarithmic decades between axis maximum and zero.
In case of min/max both positive or negative doesn&apos;t apply.</source>
        <translation>Число логарифмических декад между максимумом оси и нулём.
Не действует, если минимум и максимум одного знака.</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="81"/>
        <source>Minminal decade value(before zero). It will be used if checkbox is ON. 
In case of min/max both positive or negative doesn&apos;t apply.</source>
        <translation>Наименьшее значение декады (перед нулём). Используется, если флажок включён.
Не действует, если минимум и максимум одного знака.</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="83"/>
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
        <location filename="../src/charts/plot/axis_editor.cpp" line="87"/>
        <source>Draw axis and grid before or after image</source>
        <translation>Рисовать ось и сетку до или после изображения</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="91"/>
        <source>Minimum</source>
        <translation>Минимум</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="92"/>
        <source>Maximum</source>
        <translation>Максимум</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="93"/>
        <source>Increment</source>
        <translation>Шаг</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="97"/>
        <source>LinLog options</source>
        <translation>Параметры LinLog</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="99"/>
        <source>Dec shift</source>
        <translation>Сдвиг декады</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="115"/>
        <location filename="../src/charts/plot/axis_editor.cpp" line="218"/>
        <source>Format</source>
        <translation>Формат</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/axis_editor.cpp" line="117"/>
        <source>Title</source>
        <translation>Заголовок</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::BrushEditor</name>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="134"/>
        <source>Pattern</source>
        <translation>Заливка</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="137"/>
        <source>Solid</source>
        <translation>Сплошная</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="137"/>
        <source>Clear</source>
        <translation>Пусто</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="137"/>
        <source>Horizontal</source>
        <translation>Горизонтальная</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="137"/>
        <source>Vertical</source>
        <translation>Вертикальная</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="138"/>
        <source>Diagonal</source>
        <translation>Диагональная</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="138"/>
        <source>Back diagonal</source>
        <translation>Обратная диагональ</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="138"/>
        <source>Cross</source>
        <translation>Клетка</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="138"/>
        <source>Diagonal cross</source>
        <translation>Косая клетка</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="140"/>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="141"/>
        <source>Style</source>
        <translation>Стиль</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::Chart</name>
    <message>
        <location filename="../src/charts/plot/chart_popups.cpp" line="170"/>
        <source>Text files (*.txt)</source>
        <translation>Текстовые файлы (*.txt)</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::ChartPreview</name>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="569"/>
        <source>Print preview</source>
        <translation>Предосмотр печати</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="571"/>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="573"/>
        <source>print as metafile</source>
        <translation>печать как метафайл</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="576"/>
        <location filename="../src/charts/plot/panel_preview.cpp" line="747"/>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="578"/>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="617"/>
        <location filename="../src/charts/plot/panel_preview.cpp" line="643"/>
        <source>User logo</source>
        <translation>Логотип пользователя</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="620"/>
        <source>MAP</source>
        <translation>КАРТА</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="622"/>
        <source>compass N</source>
        <translation>компас С</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="622"/>
        <source>compass NE</source>
        <translation>компас СВ</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="623"/>
        <source>compass E</source>
        <translation>компас В</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="623"/>
        <source>compass SE</source>
        <translation>компас ЮВ</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="624"/>
        <source>compass S</source>
        <translation>компас Ю</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="624"/>
        <source>compass SW</source>
        <translation>компас ЮЗ</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="625"/>
        <source>compass W</source>
        <translation>компас З</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="625"/>
        <source>compass NW</source>
        <translation>компас СЗ</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="644"/>
        <source>Pictures (*.bmp *.png)</source>
        <translation>Рисунки (*.bmp *.png)</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="650"/>
        <source>Cannot read the picture &quot;%1&quot;.</source>
        <translation>Не удаётся прочитать рисунок «%1».</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="679"/>
        <source>Would you like to keep real image dimensions?</source>
        <translation>Сохранить реальные размеры изображения?</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="744"/>
        <source>Bitmap files (*.bmp)</source>
        <translation>Файлы BMP (*.bmp)</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="745"/>
        <source>PNG files (*.png)</source>
        <translation>Файлы PNG (*.png)</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::FontEditor</name>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="214"/>
        <source>Font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="221"/>
        <source>Bold</source>
        <translation>Жирный</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="223"/>
        <source>Italic</source>
        <translation>Курсив</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="225"/>
        <source>Underline</source>
        <translation>Подчёркнутый</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="227"/>
        <source>Strikeout</source>
        <translation>Зачёркнутый</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="229"/>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="230"/>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="231"/>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::GradientEditor</name>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="163"/>
        <source>Gradient</source>
        <translation>Градиент</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="165"/>
        <source>Visible</source>
        <translation>Видимый</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="167"/>
        <source>Top bottom</source>
        <translation>Сверху вниз</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="167"/>
        <source>Bottom top</source>
        <translation>Снизу вверх</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="167"/>
        <source>Left right</source>
        <translation>Слева направо</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="168"/>
        <source>Right left</source>
        <translation>Справа налево</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="168"/>
        <source>From center</source>
        <translation>От центра</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="168"/>
        <source>From top left</source>
        <translation>От верхнего левого угла</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="169"/>
        <source>From bottom left</source>
        <translation>От нижнего левого угла</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="169"/>
        <source>Radial</source>
        <translation>Радиальный</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="169"/>
        <source>Diagonal up</source>
        <translation>Диагональ вверх</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="170"/>
        <source>Diagonal down</source>
        <translation>Диагональ вниз</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="173"/>
        <source>Middle color</source>
        <translation>Средний цвет</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="185"/>
        <source>Direction</source>
        <translation>Направление</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="186"/>
        <source>Start</source>
        <translation>Начало</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="188"/>
        <source>End</source>
        <translation>Конец</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="189"/>
        <source>Balance</source>
        <translation>Баланс</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::PanelPreviewPage</name>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="502"/>
        <source>Upload your logo here(right click)</source>
        <translation>Загрузите сюда свой логотип (правая кнопка)</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="504"/>
        <source>Use right click for  table editing</source>
        <translation>Правая кнопка — редактирование таблицы</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/panel_preview.cpp" line="506"/>
        <source>Use mouse to move or change size</source>
        <translation>Перемещайте и меняйте размер мышью</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::PenEditor</name>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="90"/>
        <source>Border</source>
        <translation>Линия</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="92"/>
        <source>Visible</source>
        <translation>Видимый</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="95"/>
        <source>Solid</source>
        <translation>Сплошная</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="95"/>
        <source>Dash</source>
        <translation>Штрих</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="95"/>
        <source>Dot</source>
        <translation>Точки</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="95"/>
        <source>Dash dot</source>
        <translation>Штрих-точка</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="95"/>
        <source>Dash dot dot</source>
        <translation>Штрих-точка-точка</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="96"/>
        <source>Clear</source>
        <translation>Нет</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="96"/>
        <source>Inside frame</source>
        <translation>Внутри рамки</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="101"/>
        <source>Round</source>
        <translation>Круглое</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="101"/>
        <source>Square</source>
        <translation>Квадратное</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="101"/>
        <source>Flat</source>
        <translation>Плоское</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="102"/>
        <source>Small dots</source>
        <translation>Мелкие точки</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="105"/>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="106"/>
        <source>Style</source>
        <translation>Стиль</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="107"/>
        <source>Width</source>
        <translation>Толщина</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="108"/>
        <source>Ending</source>
        <translation>Окончание</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::PointerEditor</name>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="322"/>
        <source>Point</source>
        <translation>Точки</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::PointerPage</name>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="264"/>
        <source>Visible</source>
        <translation>Видимый</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="265"/>
        <source>Rectangle</source>
        <translation>Прямоугольник</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="265"/>
        <source>Circle</source>
        <translation>Круг</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="265"/>
        <source>Triangle</source>
        <translation>Треугольник</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="265"/>
        <source>Down triangle</source>
        <translation>Треугольник вниз</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="266"/>
        <source>Cross</source>
        <translation>Крест</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="266"/>
        <source>Diagonal cross</source>
        <translation>Косой крест</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="266"/>
        <source>Star</source>
        <translation>Звезда</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="266"/>
        <source>Diamond</source>
        <translation>Ромб</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="267"/>
        <source>Small dot</source>
        <translation>Точка</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="267"/>
        <source>Nothing</source>
        <translation>Нет</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="267"/>
        <source>Left triangle</source>
        <translation>Треугольник влево</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="268"/>
        <source>Right triangle</source>
        <translation>Треугольник вправо</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="276"/>
        <source>Style</source>
        <translation>Стиль</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="277"/>
        <source>Width</source>
        <translation>Ширина</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="278"/>
        <source>Height</source>
        <translation>Высота</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="279"/>
        <source>Border...</source>
        <translation>Линия...</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/style_editors.cpp" line="281"/>
        <source>Pattern...</source>
        <translation>Заливка...</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::SeriesEditor</name>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="34"/>
        <source>Graphic editor</source>
        <translation>Редактор графика</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="37"/>
        <source>Format</source>
        <translation>Формат</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="39"/>
        <source>Point</source>
        <translation>Точки</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="40"/>
        <source>Marks</source>
        <translation>Метки</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="64"/>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="66"/>
        <location filename="../src/charts/plot/series_editor.cpp" line="69"/>
        <source>Line...</source>
        <translation>Линия...</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="71"/>
        <source>Pattern...</source>
        <translation>Заливка...</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="74"/>
        <location filename="../src/charts/plot/series_editor.cpp" line="145"/>
        <source>Border...</source>
        <translation>Линия...</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="83"/>
        <source>Transparency</source>
        <translation>Прозрачность</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="97"/>
        <source>Error gates</source>
        <translation>Интервалы погрешности</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="115"/>
        <source>Visible</source>
        <translation>Видимый</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="121"/>
        <source>Transparent</source>
        <translation>Прозрачные</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="142"/>
        <source>Back color</source>
        <translation>Цвет фона</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="143"/>
        <source>Font...</source>
        <translation>Шрифт...</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="147"/>
        <source>Arrow...</source>
        <translation>Стрелка...</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="149"/>
        <source>Arrow length</source>
        <translation>Длина стрелки</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/series_editor.cpp" line="150"/>
        <source>Gradient...</source>
        <translation>Градиент...</translation>
    </message>
</context>
<context>
    <name>kestrane::plot::TitleEditor</name>
    <message>
        <location filename="../src/charts/plot/title_editor.cpp" line="17"/>
        <source>Title</source>
        <translation>Заголовок</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/title_editor.cpp" line="18"/>
        <source>Visible</source>
        <translation>Видимый</translation>
    </message>
    <message>
        <location filename="../src/charts/plot/title_editor.cpp" line="23"/>
        <source>Font...</source>
        <translation>Шрифт...</translation>
    </message>
</context>
<context>
    <name>kestrane::TPseudoSection2d</name>
    <message>
        <location filename="../src/charts/contour/pseudo_section.cpp" line="756"/>
        <source>SVG pictures [*.svg] (*.svg)</source>
        <translation>Рисунки SVG [*.svg] (*.svg)</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/pseudo_section.cpp" line="763"/>
        <source>XYZ files [*.dat] (*.dat)</source>
        <translation>Файлы XYZ [*.dat] (*.dat)</translation>
    </message>
</context>
<context>
    <name>kestrane::TPseudosetupForm</name>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="51"/>
        <source>Contour-section setup</source>
        <translation>Настройки изолинейного разреза</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="53"/>
        <source>Box margins (pixels)</source>
        <translation>Поля (пиксели)</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="55"/>
        <source>Left margin of image. Change it if some parts of of image doesn&apos;t fit in window.</source>
        <translation>Левое поле изображения. Измените его, если часть изображения не помещается в окне.</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="57"/>
        <source>Top margin of image. Change it if some parts of of image doesn&apos;t fit in window.</source>
        <translation>Верхнее поле изображения. Измените его, если часть изображения не помещается в окне.</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="59"/>
        <source>Right margin of image. Change it if some parts of of image doesn&apos;t fit in window.</source>
        <translation>Правое поле изображения. Измените его, если часть изображения не помещается в окне.</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="61"/>
        <source>Bottom margin of image. Change it if some parts of of image doesn&apos;t fit in window.</source>
        <translation>Нижнее поле изображения. Измените его, если часть изображения не помещается в окне.</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="63"/>
        <source>Left</source>
        <translation>Слева</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="65"/>
        <source>Top</source>
        <translation>Сверху</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="67"/>
        <source>Right</source>
        <translation>Справа</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="69"/>
        <source>Bottom</source>
        <translation>Снизу</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="75"/>
        <source>Isolines</source>
        <translation>Изолинии</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="77"/>
        <source>This turns on or off the contour 
lines on a color contour image.</source>
        <translation>Включает и выключает изолинии
на цветном изображении.</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="78"/>
        <source>  Labels</source>
        <translation>  Подписи</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="80"/>
        <source>This turns on or off the labels
on  isolines.</source>
        <translation>Включает и выключает подписи
изолиний.</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="81"/>
        <source>Fixed</source>
        <translation>Фиксировать</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="83"/>
        <source>Lock colorscale graphic settings</source>
        <translation>Зафиксировать настройки цветовой шкалы</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="84"/>
        <source>User data limits</source>
        <translation>Пределы пользователя</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="86"/>
        <source>Check it ON if minimum and maximum will be user defined</source>
        <translation>Включите, если минимум и максимум задаёт пользователь</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="89"/>
        <source>Sets minimal isoline value </source>
        <translation>Минимальное значение изолиний </translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="92"/>
        <source>Sets maximal isoline value </source>
        <translation>Максимальное значение изолиний </translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="93"/>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="95"/>
        <source>Colorscale settings</source>
        <translation>Настройки цветовой шкалы</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="96"/>
        <source>Font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="98"/>
        <source>Colorscale font settings</source>
        <translation>Шрифт цветовой шкалы</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="99"/>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="101"/>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="105"/>
        <source>Number of contours</source>
        <translation>Число изолиний</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="113"/>
        <source>Minimum</source>
        <translation>Минимум</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/contour_setup_dialog.cpp" line="114"/>
        <source>Maximum</source>
        <translation>Максимум</translation>
    </message>
</context>
<context>
    <name>kestrane::Tcontsetfrm</name>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="177"/>
        <source>Edit levels</source>
        <translation>Редактирование уровней</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="186"/>
        <source>Use right click on table to change contour colors</source>
        <translation>Правый щелчок по таблице меняет цвета изолиний</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="193"/>
        <location filename="../src/charts/contour/level_editor.cpp" line="194"/>
        <location filename="../src/charts/contour/level_editor.cpp" line="423"/>
        <source>Load levels from file</source>
        <translation>Загрузить уровни из файла</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="197"/>
        <location filename="../src/charts/contour/level_editor.cpp" line="198"/>
        <location filename="../src/charts/contour/level_editor.cpp" line="441"/>
        <source>Save levels to file</source>
        <translation>Сохранить уровни в файл</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="201"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="237"/>
        <source>Use right click for palette setup</source>
        <translation>Правый щелчок — настройка палитры</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="238"/>
        <source>Use right click to set specific color</source>
        <translation>Правый щелчок — выбор цвета</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="239"/>
        <source>N</source>
        <translation>№</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="240"/>
        <source>Fill</source>
        <translation>Заливка</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="241"/>
        <source>Line</source>
        <translation>Линия</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="242"/>
        <source>Level</source>
        <translation>Уровень</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="243"/>
        <source>Show</source>
        <translation>Показ</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="382"/>
        <source>The file ends inside a level; the levels before it were read.</source>
        <translation>Файл обрывается внутри уровня; уровни до него прочитаны.</translation>
    </message>
    <message numerus="yes">
        <location filename="../src/charts/contour/level_editor.cpp" line="384"/>
        <source>%n line(s) that are not levels were left out.</source>
        <translation>
            <numerusform>Пропущена %n строка, не являющаяся уровнем.</numerusform>
            <numerusform>Пропущены %n строки, не являющиеся уровнями.</numerusform>
            <numerusform>Пропущено %n строк, не являющихся уровнями.</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="386"/>
        <source>Only the first %1 levels were read.</source>
        <translation>Прочитаны только первые %1 уровней.</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="389"/>
        <source>The file holds no levels; the levels stay as they were.</source>
        <translation>В файле нет уровней; уровни не изменены.</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="424"/>
        <source>Level files[*.lvl, *.clr] (*.lvl *.clr)</source>
        <translation>Файлы уровней[*.lvl, *.clr] (*.lvl *.clr)</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="442"/>
        <source>Levels files (*.lvl)</source>
        <translation>Файлы уровней (*.lvl)</translation>
    </message>
</context>
<context>
    <name>kestrane::Tmimalevfrm</name>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="127"/>
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="132"/>
        <source>Logarithmic</source>
        <translation>Логарифмически</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="134"/>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="138"/>
        <source>Minimal value</source>
        <translation>Минимальное значение</translation>
    </message>
    <message>
        <location filename="../src/charts/contour/level_editor.cpp" line="139"/>
        <source>Maximal value</source>
        <translation>Максимальное значение</translation>
    </message>
</context>
</TS>
