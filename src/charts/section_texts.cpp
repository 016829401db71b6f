/*
 * Holds interface texts of the section charts in English and Russian and returns one of them by
 * number. SectionText adds the language to the base index of a pair and reads that slot of
 * SectionTexts.
 */
#include "charts/section_texts.h"

namespace kestrane {

// A text takes two neighbouring slots, English at the even index and Russian right after it; the
// number ending a row is the English index. Texts are chosen by that number, so a pair inserted in
// the middle would shift the meaning of all later ones. Repeats such as Setup at 8 and 100 are
// separate slots and can be reworded one at a time. Spaces at the ends of a text, as in the km/s
// entry, are part of it.
const std::array<const char *, kSectionTextCount> SectionTexts = {
    "Very large nodes number!", "Очень много узлов!", // 0
    "Log data scale", " Логарифмическая шкала", // 2
    "Display grid point", "Показывать точки", // 4
    "Display ColorBar", "Показывать цветовую шкалу", // 6
    "Setup", "Настройки", // 8
    "Print preview", "Предосмотр печати", // 10
    "Save picture", "Сохранить изображение", // 12
    "Save XYZ file", "Сохранить XYZ файл", // 14
    "Default", "По умолчанию", // 16
    "The number of nodes is exceed maximal value", "Число узлов превышает максимальное значение", // 18
    " km/s ", " км/c", // 20
    ", fix ", ", фикс", // 22
    "Editing", "Редактирование", // 24
    "Free-form selection", "Произвольное выделение", // 26
    "MagicWand", "Автовыделение", // 28
    "Elleptic selection", "Эллиптическое выделение", // 30
    "Rect selection", "Прямоугольное выделение", // 32
    "Moving selection", "Перемещение выделения", // 34
    "Add col/row", "Добавить колонку/ряд", // 36
    "Remove col/row", "Удалить колонку/ряд", // 38
    "Resize col/row", "Изменить колонку/ряд", // 40
    "Set minimal value", "Установить минимальное значение", // 42
    "Enter value <", "Введите значение <", // 44
    "Set maximal value", "Установить максимальное значение", // 46
    "Enter value >", "Введите значение >", // 48
    "Set value, 1..1000", "Установить значение, 1..1000", // 50
    "Enter incremental factor", "Введите множитель", // 52
    "Set half-space value", "Установить значение для вмещающей среды", // 54
    "Enter value ", "Введите значение ", // 56
    "Set cursor value", "Установить текущее значение параметра", // 58
    "Enter value ", "Введите значение ", // 60
    "Set max depth", "Установить максимальную глубину", // 62
    "Enter value >", "Введите значение >", // 64
    "Display cell setup", "Настройки ячейки", // 66
    "Cell to cursor value", "Сделать значение ячейки текущим", // 68
    "Edit mode", "Режим редактирования", // 70
    "Free-form selection", "Произвольное выделение", // 72
    "Rectangular selection", "Прямоугольное выделение", // 74
    "Elleptical selection", "Эллиптическое выделение", // 76
    "MagicWand", "Автовыделение", // 78
    "Remove selection", "Удалить выделение", // 80
    "Selection", "Выделение", // 82
    "Add column/row", "Добавить колонку/ряд", // 84
    "Remove column/row", "Удалить колонку/ряд", // 86
    "Resize column/row", "Изменить колонку/ряд", // 88
    "Mesh options", "Редактирование сети", // 90
    "Clear model", "Очистить модель", // 92
    "Clear parameters", "Очистить параметры", // 94
    "Display model mesh", "Показать сеть", // 96
    "Display objects border", "Показать границы", // 98
    "Setup", "Настройки", // 100
    "Display color bar", "Цветовая шкала", // 102
    "Zoom&&Scroll CTRL+A", "Режим лупы CTRL+A", // 104
    "Print preview", "Предосмотр печати", // 106
    "Set minimum", "Установить минимум", // 108
    "Set maximum", "Установить максимум", // 110
    "Set incremental factor", "Установить множитель", // 112
    "Automatic", "Автоматически", // 114
    "Log scale", "Логарифмическая шкала", // 116
    "Set half-space value", "Значение вмещ. среды", // 118
    "Set cursor value", "Текущее значение", // 120
    "Colors as histogram", "Цвета по гистограмме", // 122
    "Set maximum", "Установить максимум", // 124
    "Redivide", " Переразбить", // 126
    "Thick mesh", "Загрубить", // 128
    "Thin mesh", "Сгустить", // 130
    "Redivide", "Переразбить", // 132
    "Thick mesh", "Загрубить", // 134
    "Thin mesh", "Сгустить", // 136
    "Smooth mode", "Гладкий режим", // 138
};

// The base should be the even index of a pair: 8 gives slot 8, Setup, for languageIndex 0 and slot
// 9, its Russian form, for 1. A language index other than 1 falls back to English.
QString SectionText(int base, int languageIndex)
{
    const int i = base + (languageIndex == 1 ? 1 : 0);
    // Tested after the language offset is added, so the check covers the slot that is really read.
    // Outside the table the result is an empty string, not an error.
    if (i < 0 || i >= kSectionTextCount)
        return {};
    // The table holds plain bytes, so the Russian texts come out right only if the compiler stores
    // these literals as UTF-8.
    return QString::fromUtf8(SectionTexts[std::size_t(i)]);
}

} // namespace kestrane
