// Report-view lists: columns, widths, sort keys and item keys.
#include "core/ListView.h"

#include "support/ListRows.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace core;

namespace {

// A list with one data column (sub-item 1) and an optional marker column.
std::unique_ptr<ReportList> makeList(const QStringList& cells, const QStringList& markers = {})
{
    // Builds a list whose column 0 has an empty caption and holds the sort key, whose column 1
    // holds the cell text and whose column 2 holds the marker; rows get the keys R1, R2 and so on
    // in the order given.
    auto list = std::make_unique<ReportList>();
    // Every caption needs an alignment of its own: three captions take three alignments, and with
    // fewer the setup throws (see MissingAlignmentIsReportedAndEarlierColumnsRemain).
    SetupListViewColumns(list.get(), {QString(), QStringLiteral("Значение"), QStringLiteral("Отметка")}, {0, 0, 0});
    for (int i = 0; i < cells.size(); ++i) {
        ListItem item = addListItem(list.get(), rowItemKey(i + 1));
        item->setText(1, cells.at(i));
        // A row with no marker given gets a single space; in the one-based numbering of
        // SortListViewByColumn this marker column is column 3.
        item->setText(2, i < markers.size() ? markers.at(i) : QStringLiteral(" "));
    }
    return list;
}

using testsupport::column;

} // namespace

// One SortKeyText case: the cell text, the sort kind, whether the row counts as totals, the
// expected key (nullptr stands for the repeated-letter totals key) and whether the text was
// recognised as that kind.
struct SortKeyCase {
    const char* cell;
    int kind;
    bool totals;
    const char* key;
    bool converted;
};

TEST(ListViewTest, SortKeysOfEveryKind)
{
    // In these cases a number key is the value plus 100000000000000, padded to 15 integer digits
    // with a comma and three decimals: 12.5 gives 000100000000012,500 and -5 gives
    // 000099999999995,000. Empty or blank cells count as zero. Text that is not of the kind keeps
    // itself as its key and reports converted false. Totals rows get a key that sorts after every
    // converted key.
    const SortKeyCase cases[] = {
        {"Иванов", SortText, false, "Иванов", true},
        {"Иванов", SortText, true, nullptr, true},  // 100 × я
        {"12,5", SortNumber, false, "000100000000012,500", true},
        {"12.5", SortNumber, false, "000100000000012,500", true},
        {"", SortNumber, false, "000100000000000,000", true},
        {"   ", SortNumber, false, "000100000000000,000", true},
        {"-5", SortNumber, false, "000099999999995,000", true},
        {"2 недели", SortNumber, false, "2 недели", false},
        {"", SortNumber, true, "000999999999999,000", true},
        {"05.03.2024", SortDate, false, "20240305", true},
        {"5.3.24", SortDate, false, "20240305", true},
        {"5.3.30", SortDate, false, "20300305", true},  // a year of two digits as the date fields read it
        {"2024-03-05", SortDate, false, "20240305", true},
        {"31.02.2024", SortDate, false, "31.02.2024", false},
        {"Неделя 1", SortDate, false, "Неделя 1", false},
        {" ", SortDate, false, " ", false},
        {"05.03.2024", SortDate, true, "99999999", true},
        {"Ср", SortWeekday, false, "02", true},
        {"Вс", SortWeekday, false, "06", true},
        {"ср", SortWeekday, false, "ср", false},
        {"Среда", SortWeekday, false, "Среда", false},
        {"Пн", SortWeekday, true, "99", true},
    };
    for (const SortKeyCase& c : cases) {
        bool converted = false;
        // The fourth argument receives whether the cell was read as its kind; a text the kind does
        // not accept comes back unchanged.
        const QString key = SortKeyText(QString::fromUtf8(c.cell), c.kind, c.totals, &converted);
        // A null expectation is compared with 100 copies of U+044F, the key a totals row gets
        // under text sorting.
        const QString expected = c.key ? QString::fromUtf8(c.key) : QString(100, QChar(0x044F));
        EXPECT_EQ(key, expected) << c.cell << " kind " << c.kind;
        EXPECT_EQ(converted, c.converted) << c.cell << " kind " << c.kind;
    }
}

// Only a key that starts with a capital R yields an id. "R1R2" gives 12 and "R7x" gives 7, while
// an empty key, a bare R, "Rabc" or a lower-case r give 0.
TEST(ListViewTest, IdFromKey)
{
    const struct {
        const char* key;
        double id;
    } cases[] = {{"R15", 15}, {"R0012", 12}, {"R", 0}, {"", 0}, {"Rabc", 0}, {"R1R2", 12}, {"r5", 0}, {"R7x", 7}};
    // Ids are compared as doubles, because IdFromKey's result is compared with the double field.
    for (const auto& c : cases)
        EXPECT_EQ(IdFromKey(QString::fromUtf8(c.key)), c.id) << c.key;
}

TEST(ListViewTest, NumbersSortByValueWithTotalsLastAscendingAndFirstDescending)
{
    auto list = makeList({"10", "ИТОГО", "9,5", "", "-3", "много", "100"},
                         {" ", "итого:", " ", " ", " ", " ", " "});
    // The row whose marker reads "итого:" is ranked as totals, like the totals keys of
    // SortKeyText: it comes last ascending and first descending.
    SortListViewByColumn(list.get(), 2, false, SortNumber, 2);
    // The empty cell sorts as zero, between -3 and 9,5. "много" is not a number, so its key is its
    // own text, and a key that starts with a letter sorts after the zero-padded digit keys.
    EXPECT_EQ(column(list.get(), 1), (QStringList{"-3", "", "9,5", "10", "100", "много", "ИТОГО"}));
    SortListViewByColumn(list.get(), 2, true, SortNumber, 2);
    // Descending order reverses the whole ascending sequence, the unconverted text and the totals
    // row included.
    EXPECT_EQ(column(list.get(), 1), (QStringList{"ИТОГО", "много", "100", "10", "9,5", "", "-3"}));
    // The key written into the hidden first column.
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("000100000000100,000"));
}

// Under a case-blind Russian order ё comes straight after е, so Елена sorts before ёлка, and Жаба
// sorts before жук although Ж is upper case.
TEST(ListViewTest, TextSortsInRussianOrderWithoutRegardToCase)
{
    auto list = makeList({"жук", "Яблоко", "ёлка", "абрикос", "Елена", "Жаба"});
    SortListViewByColumn(list.get(), 2, false, SortText);
    EXPECT_EQ(column(list.get(), 1), (QStringList{"абрикос", "Елена", "ёлка", "Жаба", "жук", "Яблоко"}));
}

TEST(ListViewTest, DatesSortByDateAndTextsThatAreNoDatesComeAfterThem)
{
    // The blank cell and "Неделя" are no dates, so their keys stay as their texts and sort after
    // the eight-digit date keys; the space comes before the letter.
    auto list = makeList({" ", "01.02.2023", "Неделя", "15.12.2022", "03.01.2024"});
    SortListViewByColumn(list.get(), 2, false, SortDate);
    EXPECT_EQ(column(list.get(), 1), (QStringList{"15.12.2022", "01.02.2023", "03.01.2024", " ", "Неделя"}));
    // A stale key from an earlier sort plays no part.
    SortListViewByColumn(list.get(), 2, false, SortText);
    // A text sort first rewrites column 0; the date sort that follows must put the earliest date
    // first again.
    SortListViewByColumn(list.get(), 2, false, SortDate);
    EXPECT_EQ(column(list.get(), 1).first(), QStringLiteral("15.12.2022"));
}

TEST(ListViewTest, WeekdaysSortInWeekOrder)
{
    // "Пятница" is a full name rather than a two-letter one, so it is left unconverted and sorts
    // after the two-digit weekday keys.
    auto list = makeList({"Вс", "Пн", "Пятница", "Ср"});
    SortListViewByColumn(list.get(), 2, false, SortWeekday);
    EXPECT_EQ(column(list.get(), 1), (QStringList{"Пн", "Ср", "Вс", "Пятница"}));
}

// Column 0 does not exist in the one-based numbering, column 1 is the key column itself, and kind
// 7 is none of the sort kinds. None of them moves a row.
TEST(ListViewTest, FirstColumnOrUnknownKindChangesNothing)
{
    auto list = makeList({"b", "a", "c"});
    const QStringList before = column(list.get(), 1);
    for (int col : {0, 1}) {
        SortListViewByColumn(list.get(), col, false, SortText);
        EXPECT_EQ(column(list.get(), 1), before);
        // Column 0 stays empty: no key is written when nothing is sorted.
        EXPECT_EQ(list->topLevelItem(0)->text(0), QString());
    }
    SortListViewByColumn(list.get(), 2, false, 7);
    EXPECT_EQ(column(list.get(), 1), before);
}

// The header marks the column the rows are sorted by and the direction,
// as long as they are; rows added or the list filled anew take the mark away.
TEST(ListViewTest, SortMarkShowsWhileTheRowsAreSortedByAColumn)
{
    auto list = makeList({"b", "a", "c"});
    QHeaderView* header = list->header();
    EXPECT_FALSE(header->isSortIndicatorShown());

    // Column 3 here is the marker column, which holds only spaces, yet the sort still sets the
    // mark.
    SortListViewByColumn(list.get(), 3, false, SortText);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 2);  // list column 3 is the header's section 2
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // A second sort moves the mark to the new column and turns it to descending.
    SortListViewByColumn(list.get(), 2, true, SortText);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // What sorts nothing leaves the mark where it was.
    SortListViewByColumn(list.get(), 1, false, SortText);
    // Neither a sort on the key column nor one with an unknown kind clears the descending mark on
    // section 1 set above.
    SortListViewByColumn(list.get(), 3, false, 7);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 1);

    // Removing a row keeps the order; adding one does not.
    list->removeItem(list->topLevelItem(0));
    // Taking a row out leaves the rest in sorted order, so the mark stays.
    EXPECT_TRUE(header->isSortIndicatorShown());
    // A newly added row is not in sorted order, so the mark goes away.
    addListItem(list.get(), rowItemKey(9))->setText(1, QStringLiteral("я"));
    EXPECT_FALSE(header->isSortIndicatorShown());

    // Three ways of changing the rows, each of which must remove the sort mark from a freshly
    // sorted list.
    const struct {
        const char* what;
        std::function<void(ReportList*)> act;
    } unsorting[] = {
        {"cleared", [](ReportList* l) { l->clear(); }},
        {"new columns", [](ReportList* l) { SetupListViewColumns(l, {QString(), QStringLiteral("Другое")}, {0, 0}); }},
        {"rows appended", [](ReportList* l) {
             // Rows added through a ListAppender count as added rows too, once the appender's
             // scope ends.
             ListAppender rows(l);
             rows.addRow(rowItemKey(10));
             rows.setText(1, QStringLiteral("а"));
         }},
    };
    // Each action gets a fresh two-row list sorted on column 2, so no action sees the effect of
    // another.
    for (const auto& u : unsorting) {
        auto other = makeList({"b", "a"});
        SortListViewByColumn(other.get(), 2, false, SortText);
        u.act(other.get());
        EXPECT_FALSE(other->header()->isSortIndicatorShown()) << u.what;
    }
}

TEST(ListViewTest, SortKeepsSelectionAndCurrentItem)
{
    // Row "3" is made current and row "2" selected before the sort, and both rows move during it.
    auto list = makeList({"3", "1", "2", "4"});
    ListItem three = list->topLevelItem(0);
    ListItem two = list->topLevelItem(2);
    list->setCurrentItem(three);
    two->setSelected(true);
    SortListViewByColumn(list.get(), 2, false, SortNumber);
    EXPECT_EQ(column(list.get(), 1), (QStringList{"1", "2", "3", "4"}));
    // The handles still point at the same rows after they moved, so current item and selection go
    // with their rows rather than with their positions.
    EXPECT_EQ(list->currentItem(), three);
    EXPECT_TRUE(three->isSelected());
    EXPECT_TRUE(two->isSelected());
    EXPECT_EQ(list->selectedItems().size(), 2);
    // With two rows selected, selectedListItem gives the current item here.
    EXPECT_EQ(selectedListItem(list.get()), three);
    // Row "3" was the first row added, so makeList gave it rowItemKey(1), which is R1.
    EXPECT_EQ(listItemKey(three), QStringLiteral("R1"));
}

// The block at position 8 takes the place of the "(block)" caption with x, y and z, so 10 captions
// become 12 columns and caption "i" moves from column 9 to column 11.
TEST(ListViewTest, ColumnsAndWidthsFromDefinitionWithBlock)
{
    ReportList list;
    const QStringList captions{"", "a", "b", "c", "d", "e", "f", "g", "(block)", "i"};
    const QList<int> aligns{0, 0, 1, 2, 0, 0, 0, 0, 0, 1};
    ColumnBlock block;
    block.position = 8;
    block.captions = {"x", "y", "z"};
    block.alignments = {2, 2, 2};
    block.divisors = {8, 16, 4};
    block.minWidths = {0, 0, 0};
    // The list stays hidden after setup and is shown only when FitListViewColumns has run.
    SetupListViewColumns(&list, captions, aligns, block);
    EXPECT_TRUE(list.isHidden());
    ASSERT_EQ(list.columnCount(), 12);
    EXPECT_EQ(list.headerItem()->text(8), QStringLiteral("x"));
    EXPECT_EQ(list.headerItem()->text(10), QStringLiteral("z"));
    EXPECT_EQ(list.headerItem()->text(11), QStringLiteral("i"));
    // Alignment code 1, given for caption "b", shows as right-aligned and vertically centred in
    // the header.
    EXPECT_EQ(list.headerItem()->textAlignment(2), int(Qt::AlignRight | Qt::AlignVCenter));

    // Each width is the list width divided by the column's divisor, and a divisor of 0 gives a
    // width of 0. Element 8 is the block's place: its own divisor is unused and the block's
    // divisors 8, 16 and 4 apply to columns 8 to 10.
    const QList<double> divisors{0, 4, 4, 0, 4, 4, 4, 4, 0, 8};
    const QList<double> minimums{0, 0, 3000, 0, 0, 0, 0, 0, 0, 0};
    // At 8000 twips wide, divisor 4 gives 2000 twips, so column 2's minimum of 3000 twips is
    // larger and decides its width.
    list.resize(twipsToPixels(8000, &list), 200);
    FitListViewColumns(&list, divisors, minimums, block);
    EXPECT_FALSE(list.isHidden());
    const int w = list.width();
    EXPECT_EQ(list.columnWidth(0), 0);
    EXPECT_EQ(list.columnWidth(1), w / 4);                                  // 2000 twips
    EXPECT_NEAR(list.columnWidth(2), twipsToPixels(3000, &list), 1);        // the minimum wins
    EXPECT_EQ(list.columnWidth(3), 0);
    EXPECT_EQ(list.columnWidth(8), w / 8);                                  // block
    EXPECT_EQ(list.columnWidth(9), w / 16);
    EXPECT_EQ(list.columnWidth(10), w / 4);
    EXPECT_EQ(list.columnWidth(11), w / 8);                                 // element 9 after the block
}

TEST(ListViewTest, MissingAlignmentIsReportedAndEarlierColumnsRemain)
{
    ReportList list;
    // Two alignments for three captions throw std::invalid_argument after columns 0 and 1 have
    // been added.
    EXPECT_THROW(SetupListViewColumns(&list, {"", "a", "b"}, {0, 0}), std::invalid_argument);
    EXPECT_EQ(list.columnCount(), 2);
}

TEST(ListViewTest, HeaderClickReportsOneBasedColumn)
{
    ReportList list;
    SetupListViewColumns(&list, {"", "a", "b"}, {0, 0, 0});
    QSignalSpy spy(&list, &ReportList::columnClicked);
    // The header reports sections from zero; the list's own signal gives section 2 as column 3.
    Q_EMIT list.header()->sectionClicked(2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
}

// The same key gets another code on the numeric pad: 5 gives 53 on the main keys and 101 on the
// pad, and + gives 187 against 107. Return and pad Enter both give 13.
TEST(ListViewTest, KeyCodesTellNumericPadApart)
{
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        int code;
    } cases[] = {
        {Qt::Key_5, Qt::NoModifier, 53},         {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_3, Qt::KeypadModifier, 99},     {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Plus, Qt::NoModifier, 187},     {Qt::Key_Insert, Qt::NoModifier, 45},
        {Qt::Key_Return, Qt::NoModifier, 13},    {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_F9, Qt::NoModifier, 120},       {Qt::Key_Delete, Qt::NoModifier, 46},
        {Qt::Key_Escape, Qt::NoModifier, 27},    {Qt::Key_PageDown, Qt::NoModifier, 34},
    };
    for (const auto& c : cases) {
        // The events carry no text, so the codes come from the key and its modifiers alone.
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(vbKeyCode(&e), c.code) << c.key;
    }
    // The keypad modifier alone gives a shift state of 0; Shift with Alt gives 5 and Control gives
    // 2.
    EXPECT_EQ(vbShiftState(Qt::KeypadModifier), 0);
    EXPECT_EQ(vbShiftState(Qt::ShiftModifier | Qt::AltModifier), 5);
    EXPECT_EQ(vbShiftState(Qt::ControlModifier), 2);
}

TEST(ListViewTest, SelectOnlyItemLeavesMultipleSelectionOn)
{
    auto list = makeList({"a", "b", "c"});
    // Multiple selection is switched off before the call, so the call switching it back on shows
    // in multiSelect.
    list->setMultiSelect(false);
    list->topLevelItem(0)->setSelected(true);
    // Row 0's selection is cleared, row 2 is selected, and multiple selection is left on.
    selectOnlyItem(list.get(), list->topLevelItem(2));
    EXPECT_EQ(list->selectedItems(), QList<ListItem>{list->topLevelItem(2)});
    EXPECT_TRUE(list->multiSelect());
    // listItemPosition counts from one, so the third row is 3.
    EXPECT_EQ(listItemPosition(list.get(), selectedListItem(list.get())), 3);
    EXPECT_EQ(findListItem(list.get(), QStringLiteral("R2")), list->topLevelItem(1));
    EXPECT_EQ(findListItem(list.get(), QStringLiteral("R9")), nullptr);
}

// A list fitted while its window holds off painting (as a child window does
// while it is maximized or restored) paints again with its window.
TEST(ListViewTest, AListFittedWhileItsWindowDoesNotPaintPaintsAgainWithIt)
{
    // The list is a child of the window, so it shows and hides with it.
    QWidget window;
    auto* list = new ReportList(&window);
    SetupListViewColumns(list, {"", "Наименование", "Код"}, {0, 0, 1});
    for (const char* name : {"Б", "А", "В"})
        addListItem(list, QStringLiteral("k%1").arg(QString::fromUtf8(name)))->setText(1, QString::fromUtf8(name));
    window.resize(400, 300);
    list->resize(380, 280);
    window.show();

    // Updates are turned off on the window, the parent, and not on the list itself.
    window.setUpdatesEnabled(false);
    FitListViewColumns(list, {0, 2, 4}, {0, 100, 100});
    window.setUpdatesEnabled(true);
    // After the window paints again the list paints with it; the fit done in between did not leave
    // it off.
    EXPECT_TRUE(list->updatesEnabled());

    // A list switched off by itself stays off.
    list->setUpdatesEnabled(false);
    // Because the list switched itself off, this fit leaves its updates off.
    FitListViewColumns(list, {0, 2, 4}, {0, 100, 100});
    EXPECT_FALSE(list->updatesEnabled());
}

TEST(ListViewTest, RowsKeepTheirCellsWhateverTheirLength)
{
    ReportList list;
    SetupListViewColumns(&list, {"", "a", "b", "c", "d"}, {0, 0, 0, 0, 0});
    const QString longText(70000, QChar(0x0416));  // beyond what a narrow offset holds
    const struct {
        const char* key;
        QStringList cells;  // from column 0
    } cases[] = {
        {"R1", {"", "Иванов", "", "Пётр", ""}},
        {"", {"", "", "", "", ""}},
        {"R3", {"ключ", "1", " ", "", "последний"}},
        {"R4", {"", longText, "после длинного", "", "x"}},
    };
    {
        // Rows added through the appender reach the list when this block ends.
        ListAppender rows(&list);
        for (const auto& c : cases) {
            rows.addRow(QString::fromUtf8(c.key));
            for (int col = 0; col < c.cells.size(); ++col)
                rows.setText(col, c.cells.at(col));
        }
    }
    ASSERT_EQ(list.topLevelItemCount(), 4);
    for (int r = 0; r < 4; ++r) {
        const ListItem item = list.topLevelItem(r);
        // An empty key is kept as an empty key.
        EXPECT_EQ(item.key(), QString::fromUtf8(cases[r].key)) << r;
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(item.text(col), cases[r].cells.at(col)) << r << " " << col;
        EXPECT_EQ(item.text(9), QString()) << r;  // beyond the columns
    }

    // Changing one cell leaves the others and the key as they were.
    ListItem item = list.topLevelItem(3);
    // Writing column 6 of a five-column list is allowed and can be read back; the other cells of
    // the row stay as they were.
    item.setText(1, QStringLiteral("короче"));
    item.setText(4, QString());
    item.setText(6, QStringLiteral("дальше"));
    EXPECT_EQ(item.text(1), QStringLiteral("короче"));
    EXPECT_EQ(item.text(2), QStringLiteral("после длинного"));
    EXPECT_EQ(item.text(4), QString());
    EXPECT_EQ(item.text(6), QStringLiteral("дальше"));
    EXPECT_EQ(item.key(), QStringLiteral("R4"));
    // After the key changes, findListItem finds the row under the new key only.
    item.setKey(QStringLiteral("R40"));
    EXPECT_EQ(findListItem(&list, QStringLiteral("R40")), item);
    // The list's model reads column 2 of row 3 to the same text the item gives.
    EXPECT_EQ(list.reportModel()->data(list.reportModel()->index(3, 2)).toString(), QStringLiteral("после длинного"));

    // Many changes: the room of the replaced texts is given back, every row still reads the same.
    for (int i = 0; i < 300; ++i)
        list.topLevelItem(i % 3)->setText(2, QString(50 + i, QChar(0x0430 + i % 32)));
    // The last write is i = 299: 299 % 3 = 2 gives row 2, the length is 50 + 299 = 349, and the
    // letter is 0x0430 + 299 % 32.
    EXPECT_EQ(list.topLevelItem(2)->text(2), QString(349, QChar(0x0430 + 299 % 32)));
    EXPECT_EQ(list.topLevelItem(2)->text(4), QStringLiteral("последний"));
    EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("Иванов"));
    EXPECT_EQ(item.text(6), QStringLiteral("дальше"));
    EXPECT_EQ(item.key(), QStringLiteral("R40"));
}

TEST(ListViewTest, ManyRowsArriveInOneInsertion)
{
    ReportList list;
    SetupListViewColumns(&list, {"", "a"}, {0, 0});
    addListItem(&list, QStringLiteral("R0"))->setText(1, QStringLiteral("прежняя"));
    // The spy starts after row R0, so it counts only the rows the appender adds.
    QSignalSpy inserted(list.reportModel(), &QAbstractItemModel::rowsInserted);
    {
        ListAppender rows(&list);
        for (int i = 1; i <= 5000; ++i) {
            rows.addRow(rowItemKey(i));
            rows.setText(1, QString::number(i));
        }
        EXPECT_EQ(list.topLevelItemCount(), 1);  // nothing until committed
    }
    // All 5000 rows arrive in one rowsInserted signal covering rows 1 to 5000, after the existing
    // row 0.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 5000);
    EXPECT_EQ(list.topLevelItemCount(), 5001);
    EXPECT_EQ(list.topLevelItem(5000)->text(1), QStringLiteral("5000"));
}

TEST(ListViewTest, HandlesFollowTheirRowsThroughSortingAndRemoval)
{
    auto list = makeList({"в", "а", "б", "г"});
    const ListItem b = list->topLevelItem(2);
    const ListItem a = list->topLevelItem(1);
    // Text of one's own can be put in column 0 until a sort writes a key over it.
    list->topLevelItem(0)->setText(0, QStringLiteral("свой текст"));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("свой текст"));
    SortListViewByColumn(list.get(), 2, true, SortText);
    EXPECT_EQ(column(list.get(), 1), (QStringList{"г", "в", "б", "а"}));
    // position() counts from zero: after the descending sort "б" is the third row, so 2.
    EXPECT_EQ(b.position(), 2);
    EXPECT_EQ(b.text(1), QStringLiteral("б"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("в"));  // the sort key replaced the text

    // Removes the row of "в", the first row added, whose key is R1.
    list->removeItem(list->topLevelItem(1));
    EXPECT_EQ(column(list.get(), 1), (QStringList{"г", "б", "а"}));
    EXPECT_EQ(b.position(), 1);
    EXPECT_EQ(a.text(1), QStringLiteral("а"));
    EXPECT_EQ(findListItem(list.get(), QStringLiteral("R1")), nullptr);
    // listItemPosition counts from one, so "а", the third row, gives 3.
    EXPECT_EQ(listItemPosition(list.get(), a), 3);

    list->clear();
    // Clearing the rows makes existing handles invalid but keeps the three columns.
    EXPECT_FALSE(a.isValid());
    EXPECT_EQ(list->columnCount(), 3);
}

TEST(ListViewTest, ToolTipsOfTheirOwnOrWorkedOutWhenShown)
{
    auto list = makeList({"Иванов", "Петров"});
    int asked = 0;
    // The source is only called when a tooltip is asked for, so setting it calls nothing.
    list->setToolTipSource([&asked](const ListItem& item, int column) {
        ++asked;
        // Columns other than 1 get an empty text, which means no tooltip.
        return column == 1 ? QStringLiteral("Строка %1: %2").arg(item.position() + 1).arg(item.text(1)) : QString();
    });
    EXPECT_EQ(asked, 0);
    const ListItem petrov = list->topLevelItem(1);
    EXPECT_EQ(petrov.toolTip(1), QStringLiteral("Строка 2: Петров"));
    EXPECT_EQ(petrov.toolTip(2), QString());
    // A tooltip set on the item wins over the source for that cell.
    list->topLevelItem(0)->setToolTip(2, QStringLiteral("своя"));
    const QAbstractItemModel* model = list->reportModel();
    EXPECT_EQ(model->data(model->index(0, 2), Qt::ToolTipRole).toString(), QStringLiteral("своя"));
    EXPECT_EQ(model->data(model->index(0, 1), Qt::ToolTipRole).toString(), QStringLiteral("Строка 1: Иванов"));
    // An empty result from the source reaches the model as an invalid QVariant, not as an empty
    // string.
    EXPECT_FALSE(model->data(model->index(1, 2), Qt::ToolTipRole).isValid());
    SortListViewByColumn(list.get(), 2, true, SortText);
    EXPECT_EQ(list->topLevelItem(1)->toolTip(2), QStringLiteral("своя"));  // the tooltip went with its row
}
