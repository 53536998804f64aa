// Sorting a report list by one column: the row order (checked against a plain quadratic
// insertion), the tie rules, and what a sort does to a real list view.

#include "data/Gbk.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "lists/SortListByColumn.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include <random>

using namespace vanteo;
using namespace Qt::StringLiterals;

namespace {

QStringView trimmedBlanks(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\u3000'; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

// The insertion as the lists have always done it: each key is put into a growing sequence at
// the position a binary search finds (1-based positions, as the rule is stated), the whole tail
// moving back. Quadratic, and kept that way: it is what the fast order must reproduce.
std::vector<int> referenceOrder(const QStringList &texts, bool ascending)
{
    std::vector<QString> keys;
    std::vector<int> rows;
    for (int r = 0; r < texts.size(); ++r) {
        // The key is trimmed before comparing and stored trimmed, so blanks never take part in the
        // order.
        const QString x = trimmedBlanks(texts[r]).toString();
        // Only the sign of the comparison of the new key x with a placed key k matters below.
        const auto cmp = [&x](const QString &k) { return GbkCompareUpper(x, k); };
        const int c = int(keys.size());
        int p = 0;
        // The first key placed takes position 1.
        if (c == 0) {
            p = 1;
        } else if (cmp(keys[c - 1]) >= 0) {
            p = c + 1;
        } else if (cmp(keys[0]) <= 0) {
            p = 1;
        } else {
            // Here keys[lo-1] < x < keys[hi-1]. The search narrows until lo and hi are neighbours,
            // or stops at an equal key, and x is then put right after keys[lo-1].
            int lo = 1;
            int hi = c;
            while (lo < hi - 1) {
                const int mid = (lo + hi) / 2;
                const int d = cmp(keys[mid - 1]);
                // Example, "tie met mid-search": keys a, b, b, c and x = b. lo=1, hi=4, mid=2,
                // keys[1]=b is equal, so lo=2 and p=3. The new b goes in behind the first b,
                // giving rows 0, 1, 4, 2, 3.
                if (d == 0) {
                    lo = mid;
                    break;
                }
                if (d < 0)
                    hi = mid;
                else
                    lo = mid;
            }
            p = lo + 1;
        }
        // Inserting shifts the whole tail back by one, which is where the quadratic cost comes
        // from.
        keys.insert(keys.begin() + (p - 1), x);
        rows.insert(rows.begin() + (p - 1), r);
    }
    const int n = int(rows.size());
    std::vector<int> order(rows.size());
    for (int k = 0; k < n; ++k)
        order[k] = ascending ? rows[k] : rows[n - 1 - k];
    return order;
}

// Texts go in untrimmed. To match referenceOrder, SortKeys and SortedRowOrder must treat the
// blanks and ties the same way.
std::vector<int> fastOrder(const QStringList &texts, bool ascending)
{
    SortKeys keys;
    for (const QString &text : texts)
        keys.append(text);
    return SortedRowOrder(keys, ascending);
}

// Tie-heavy material first: small alphabets draw from the front of this list.
const QStringList Tokens = {
    u"a"_s, u"A"_s, u""_s, u"b"_s, u"abc"_s, u"ABC"_s, u"_x"_s, u"100"_s, u"20"_s, u"张三"_s,
    u"李四"_s, u"\uFF41"_s /* full-width a */, u"\uFF21"_s /* full-width A */, u"\u03B1"_s,
    u"\u0391"_s /* Greek alpha */, u"\u0431"_s, u"\u0411"_s /* Cyrillic be */, u"Z"_s, u"z9"_s,
    u"王"_s,
};
// Only the characters trimmedBlanks removes, so padding a text never changes its key.
const QStringList Blanks = {u" "_s, u"\u3000"_s, u"  \u3000"_s};

// Draws one token from the first "alphabet" entries of Tokens, plus, when pairs is set, a second
// token half the time. Each side gets a blank prefix or suffix with a chance of 1 in 8. alphabet
// must be at least 1 for the distribution's range to be valid.
QString randomText(std::mt19937 &rng, int alphabet, bool pairs)
{
    const auto pick = [&rng](const QStringList &from, int size) {
        return from[std::uniform_int_distribution<int>(0, size - 1)(rng)];
    };
    QString text = pick(Tokens, alphabet);
    if (pairs && rng() % 2)
        text += pick(Tokens, alphabet);
    if (rng() % 8 == 0)
        text.prepend(pick(Blanks, int(Blanks.size())));
    if (rng() % 8 == 0)
        text.append(pick(Blanks, int(Blanks.size())));
    return text;
}

// Turns an order into a QList so it can be compared with QCOMPARE and the expected QList<int>
// columns.
QList<int> toList(const std::vector<int> &order)
{
    return QList<int>(order.begin(), order.end());
}

// -1 stands for "no image" in these tests, for both the state image and each cell image. An empty
// cellImages gives a row with none.
ListRow makeRow(const QStringList &cells, int itemValue, int stateImage = -1, std::vector<int> cellImages = {})
{
    ListRow row;
    for (const QString &cell : cells)
        row.append(cell);
    row.itemValue = itemValue;
    row.stateImage = stateImage;
    row.cellImages = std::move(cellImages);
    return row;
}

// A list of three columns (number, name, fee) in a small shown window.
struct ListFixture
{
    // model is declared before view, so it exists by the time view is built with its address.
    explicit ListFixture(std::vector<ListRow> rows)
    {
        model.setRows(std::move(rows));
        view.resize(320, 200);
        view.show();
    }
    RecordListModel model{{u"编号"_s, u"姓名"_s, u"费用"_s}};
    RecordListView view{&model};

    // Texts of column c, top row first, as the model holds them after a sort.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.cellText(r, c);
        return texts;
    }
};

} // namespace

class TestSortList : public QObject
{
    Q_OBJECT

private slots:
    void matchesReferenceOnRandomLists_data();
    void matchesReferenceOnRandomLists();
    void matchesReferenceOnEveryShortList();
    void orderRules_data();
    void orderRules();

    void rowsTravelWhole_data();
    void rowsTravelWhole();
    void rowsWithoutImagesStayWithout();
    void sortShowsItsArrowUntilTheNextFill();
    void changedRowsWidenTheirColumns();
    void selectionFollowsTheRow_data();
    void selectionFollowsTheRow();
    void noSelectionStaysNone();
    void shortListsUnchanged_data();
    void shortListsUnchanged();
    void viewKeepsColumnWidthsAndScroll();
};

void TestSortList::matchesReferenceOnRandomLists_data()
{
    // size is the largest list length, alphabet is how many leading Tokens may be drawn, pairs
    // allows two-token texts, and seeds is how many lists are tried. Smaller alphabets give more
    // ties.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("alphabet");
    QTest::addColumn<bool>("pairs");
    QTest::addColumn<int>("seeds");

    QTest::newRow("two values, short") << 12 << 2 << false << 300;
    QTest::newRow("three values") << 60 << 3 << false << 100;
    QTest::newRow("case variants and empty") << 200 << 6 << false << 40;
    QTest::newRow("mixed scripts") << 500 << int(Tokens.size()) << false << 20;
    QTest::newRow("pairs of tokens") << 1000 << int(Tokens.size()) << true << 8;
    QTest::newRow("2000 rows, few values") << 2000 << 4 << false << 4;
    QTest::newRow("2000 rows, many values") << 2000 << int(Tokens.size()) << true << 4;
}

void TestSortList::matchesReferenceOnRandomLists()
{
    QFETCH(int, size);
    QFETCH(int, alphabet);
    QFETCH(bool, pairs);
    QFETCH(int, seeds);

    for (int seed = 0; seed < seeds; ++seed) {
        // The seed depends only on the loop index and size, so a failing list can be rebuilt from
        // the seed printed below.
        std::mt19937 rng(unsigned(seed * 7919 + size));
        // Sizes vary within the case so that every length up to "size" comes up.
        const int n = std::uniform_int_distribution<int>(0, size)(rng);
        QStringList texts;
        for (int i = 0; i < n; ++i)
            texts << randomText(rng, alphabet, pairs);
        for (const bool ascending : {true, false}) {
            const QList<int> expected = toList(referenceOrder(texts, ascending));
            const QList<int> actual = toList(fastOrder(texts, ascending));
            // The inputs are printed before QCOMPARE fails, since the compared orders alone do not
            // show the texts.
            if (actual != expected)
                qWarning() << "seed" << seed << "ascending" << ascending << "texts" << texts;
            QCOMPARE(actual, expected);
        }
    }
}

void TestSortList::matchesReferenceOnEveryShortList()
{
    // Every list of up to 8 keys over three values: every shape of tie the search can meet.
    const QStringList values = {u"a"_s, u"B"_s, u"c"_s};
    // 3^length lists per length. Lengths 0 to 8 make 9,841 lists, each sorted both ways.
    for (int length = 0; length <= 8; ++length) {
        int combinations = 1;
        for (int i = 0; i < length; ++i)
            combinations *= int(values.size());
        for (int code = 0; code < combinations; ++code) {
            QStringList texts;
            // The code is read as base-3 digits, lowest first. Code 5 at length 2 gives digits 2
            // then 1, that is "c", "B".
            for (int i = 0, rest = code; i < length; ++i, rest /= 3)
                texts << values[rest % 3];
            for (const bool ascending : {true, false}) {
                if (fastOrder(texts, ascending) != referenceOrder(texts, ascending))
                    QFAIL(qPrintable(texts.join(u',') + (ascending ? u" ascending"_s : u" descending"_s)));
            }
        }
    }
}

void TestSortList::orderRules_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QList<int>>("order");

    // Ties: equal to the first key placed goes in front, equal to the last goes behind, equal to
    // one met in the middle goes right behind that one.
    QTest::newRow("tie with last goes behind") << QStringList{u"b"_s, u"a"_s, u"b"_s} << true << QList<int>{1, 0, 2};
    QTest::newRow("tie with first goes in front") << QStringList{u"a"_s, u"c"_s, u"a"_s} << true << QList<int>{2, 0, 1};
    // Trace: a, b, b, c are placed at the ends. The last b meets b in the middle of the search and
    // lands right behind it.
    QTest::newRow("tie met mid-search") << QStringList{u"a"_s, u"b"_s, u"b"_s, u"c"_s, u"b"_s} << true
                                        << QList<int>{0, 1, 4, 2, 3};
    // Ascending gives 2, 0, 1; reversing it gives 1, 0, 2, so the two "a" rows swap.
    QTest::newRow("descending reverses ties") << QStringList{u"a"_s, u"c"_s, u"a"_s} << false << QList<int>{1, 0, 2};
    QTest::newRow("all equal keep order") << QStringList{u"x"_s, u"x"_s, u"x"_s} << true << QList<int>{0, 1, 2};
    QTest::newRow("all equal, descending reversed") << QStringList{u"x"_s, u"x"_s, u"x"_s} << false
                                                    << QList<int>{2, 1, 0};

    // Comparison.
    QTest::newRow("case-insensitive") << QStringList{u"abc"_s, u"ABC"_s, u"Abc"_s, u"abd"_s} << false
                                      << QList<int>{3, 2, 1, 0};
    QTest::newRow("full-width letters case-insensitive") << QStringList{u"\uFF42"_s, u"\uFF21"_s, u"\uFF41"_s} << true
                                                         << QList<int>{2, 1, 0};
    QTest::newRow("underscore after letters") << QStringList{u"_x"_s, u"b"_s, u"A"_s, u"z"_s} << true
                                              << QList<int>{2, 1, 3, 0};
    // Compared as text: "100" < "20" < "3".
    QTest::newRow("numbers as text") << QStringList{u"20"_s, u"100"_s, u"3"_s} << true << QList<int>{1, 0, 2};
    // " " trims to "", ties with "" at the front, and goes in front of it as a tie with the first
    // key.
    QTest::newRow("empty and blank first") << QStringList{u"b"_s, u""_s, u"a"_s, u" "_s} << true
                                           << QList<int>{3, 1, 2, 0};
    QTest::newRow("blanks trimmed") << QStringList{u"\u3000b"_s, u" a\u3000 "_s, u"a b"_s} << true
                                    << QList<int>{1, 2, 0};
    QTest::newRow("shorter first") << QStringList{u"abc"_s, u"ab"_s} << true << QList<int>{1, 0};
    // "z" first, then the two Chinese names in the order the comparison gives them.
    QTest::newRow("Chinese by GBK code, after ASCII") << QStringList{u"张三"_s, u"李四"_s, u"z"_s} << true
                                                      << QList<int>{2, 1, 0};
}

void TestSortList::orderRules()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, ascending);
    QFETCH(QList<int>, order);

    // Both orders are checked against the hand-written one, which pins down the reference as well
    // as the fast order.
    QCOMPARE(toList(fastOrder(texts, ascending)), order);
    QCOMPARE(toList(referenceOrder(texts, ascending)), order);
}

void TestSortList::rowsTravelWhole_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("ascending") << true << QStringList{u"李四"_s, u"王五"_s, u"张三"_s};
    QTest::newRow("descending") << false << QStringList{u"张三"_s, u"王五"_s, u"李四"_s};
}

void TestSortList::rowsTravelWhole()
{
    QFETCH(bool, ascending);
    QFETCH(QStringList, names);

    // Every row has all of its images, so each one moves with its row.
    const std::vector<ListRow> before = {
        makeRow({u"1"_s, u"张三"_s, u"3800"_s}, 11, 1, {10, 11, 12}),
        makeRow({u"2"_s, u"李四"_s, u"1200"_s}, 22, 2, {20, 21, 22}),
        makeRow({u"3"_s, u"王五"_s, u"900"_s}, 33, 3, {30, 31, 32}),
    };
    // Sorted by the name column, where every name is unique, so each row can be traced back by its
    // name.
    ListFixture list(before);
    SortListByColumn(list.view, 1, ascending);

    QCOMPARE(list.column(1), names);
    for (int k = 0; k < list.model.rowCount(); ++k) {
        const ListRowView row = list.model.row(k);
        const auto source = std::find_if(before.begin(), before.end(),
                                         [&](const ListRow &b) { return b.cell(1) == row.cell(1); });
        QVERIFY(source != before.end());
        for (int c = 0; c < 3; ++c)
            QCOMPARE(row.cell(c), source->cell(c));
        QCOMPARE(row.itemValue, source->itemValue);
        QCOMPARE(row.stateImage, source->stateImage);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(row.cellImage(c), source->cellImage(c));
    }
}

void TestSortList::rowsWithoutImagesStayWithout()
{
    // A row without an image must not show the image of the row that stood where it lands.
    ListFixture list({
        makeRow({u"1"_s, u"b"_s, u"x"_s}, 5, 7, {3, -1}),
        makeRow({u"2"_s, u"a"_s, u"y"_s}, 6, -1, {-1, 4}),
    });
    SortListByColumn(list.view, 1, true);

    // "a" sorts first, so the second row moves up. Its -1 state image and its -1 first cell image
    // must stay -1 at the new place.
    QCOMPARE(list.column(0), (QStringList{u"2"_s, u"1"_s}));
    QCOMPARE(list.model.row(0).itemValue, 6);
    QCOMPARE(list.model.row(1).itemValue, 5);
    QCOMPARE(list.model.row(0).stateImage, -1);
    QCOMPARE(list.model.row(1).stateImage, 7);
    QCOMPARE(list.model.row(0).cellImage(0), -1);
    QCOMPARE(list.model.row(0).cellImage(1), 4);
    QCOMPARE(list.model.row(1).cellImage(0), 3);
    QCOMPARE(list.model.row(1).cellImage(1), -1);
}

void TestSortList::selectionFollowsTheRow_data()
{
    QTest::addColumn<QList<int>>("itemValues");
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<int>("selectedValueAfter");

    // Rows "b", "a", "c", with "b" selected, sorted ascending to "a", "b", "c".
    QTest::newRow("unique item values") << QList<int>{5, 7, 9} << u"b"_s << 5;
    QTest::newRow("item value 0 becomes 1") << QList<int>{0, 7, 9} << u"b"_s << 1;
    // A 1 left behind by an earlier sort on another row never takes the selection.
    QTest::newRow("another row holds the same value") << QList<int>{0, 1, 9} << u"b"_s << 1;
}

void TestSortList::selectionFollowsTheRow()
{
    QFETCH(QList<int>, itemValues);
    QFETCH(QString, selectedAfter);
    QFETCH(int, selectedValueAfter);

    // Many filler rows after the three, all sorting in front of them, so the selected row ends
    // far below the first screen.
    std::vector<ListRow> rows = {
        makeRow({u"1"_s, u"b"_s}, itemValues[0]),
        makeRow({u"2"_s, u"a"_s}, itemValues[1]),
        makeRow({u"3"_s, u"c"_s}, itemValues[2]),
    };
    // Fillers "0000" to "0299" all sort before "a", so "a", "b" and "c" end at rows 300, 301 and
    // 302.
    for (int i = 0; i < 300; ++i)
        rows.push_back(makeRow({QString::number(i + 10), u"0%1"_s.arg(i, 3, 10, QLatin1Char('0'))}, 1000 + i));
    ListFixture list(std::move(rows));
    QVERIFY(QTest::qWaitForWindowExposed(&list.view));
    // Row 0 holds "b" before the sort.
    list.view.selectRow(0);

    SortListByColumn(list.view, 1, true);

    const int row = list.view.selectedRow();
    QVERIFY(row >= 0);
    QCOMPARE(list.model.cellText(row, 1), selectedAfter);
    QCOMPARE(list.model.row(row).itemValue, selectedValueAfter);
    // Row 301 is "b" whatever else is selected. This also checks the value on the row itself and
    // not only through the selection.
    QCOMPARE(list.model.row(301).itemValue, itemValues[0] == 0 ? 1 : itemValues[0]); // "b"
    // The selected row's centre lies in the viewport, so the sort scrolled it into view.
    QVERIFY(list.view.viewport()->rect().contains(list.view.visualRect(list.model.index(row, 1)).center()));
}

void TestSortList::sortShowsItsArrowUntilTheNextFill()
{
    ListFixture list({makeRow({u"1"_s, u"b"_s}, 0), makeRow({u"2"_s, u"a"_s}, 0)});
    QHeaderView *header = list.view.horizontalHeader();
    QVERIFY(!header->isSortIndicatorShown());
    SortListByColumn(list.view, 1, false);
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // Clicking another title only picks a column for the menu: the arrow stays.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // Filling the list anew takes the arrow away.
    list.model.setRows({makeRow({u"3"_s, u"c"_s}, 0)});
    QVERIFY(!header->isSortIndicatorShown());
}

void TestSortList::changedRowsWidenTheirColumns()
{
    ListFixture list({makeRow({u"1"_s, u"b"_s, u"9"_s}, 0)});
    list.view.fitAllColumns();
    QHeaderView *header = list.view.horizontalHeader();
    // Width 0 marks the column as hidden; later changes must leave it at 0.
    header->resizeSection(2, 0); // hidden
    const int narrow = header->sectionSize(1);
    const QString longName = u"一个相当长的名字用来撑宽这一列"_s;

    ListRow added = makeRow({u"2"_s, longName, u"一个很长很长很长的费用说明"_s}, 0);
    // Appending a row with a longer name widens column 1 to the newly fitted width. The long fee
    // leaves hidden column 2 at 0.
    list.model.appendRow(std::move(added));
    const int fitted = list.view.fittedColumnWidths()[1];
    QVERIFY(fitted > narrow);
    QCOMPARE(header->sectionSize(1), fitted);
    QCOMPARE(header->sectionSize(2), 0);

    list.model.setCell(0, 1, longName + longName);
    QCOMPARE(header->sectionSize(1), list.view.fittedColumnWidths()[1]);
    list.model.setCell(0, 1, u"短"_s); // never narrows
    // Still wider than the first fit after the text became short again.
    QVERIFY(header->sectionSize(1) > fitted);
}

void TestSortList::noSelectionStaysNone()
{
    ListFixture list({makeRow({u"1"_s, u"b"_s}, 1), makeRow({u"2"_s, u"a"_s}, 2)});
    SortListByColumn(list.view, 1, true);
    QCOMPARE(list.column(1), (QStringList{u"a"_s, u"b"_s}));
    // With no selected row before the sort, nothing is selected after it.
    QCOMPARE(list.view.selectedRow(), -1);
    QVERIFY(list.view.selectionModel()->selectedIndexes().isEmpty());
}

void TestSortList::shortListsUnchanged_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("select");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("one row") << 1 << false;
    QTest::newRow("one selected row without item value") << 1 << true;
}

void TestSortList::shortListsUnchanged()
{
    QFETCH(int, rows);
    QFETCH(bool, select);

    std::vector<ListRow> content;
    if (rows == 1)
        content.push_back(makeRow({u"1"_s, u" z "_s, u"9"_s}, 0, 4, {1, -1, 2}));
    ListFixture list(content);
    if (select)
        list.view.selectRow(0);

    SortListByColumn(list.view, 1, false);

    QCOMPARE(list.model.rowCount(), rows);
    if (rows == 1) {
        const ListRowView row = list.model.row(0);
        QCOMPARE(list.column(1), QStringList{u" z "_s});
        // A list of one row is left as it was, so even a selected row keeps item value 0.
        QCOMPARE(row.itemValue, 0);
        QCOMPARE(row.stateImage, 4);
        QCOMPARE((QList<int>{row.cellImage(0), row.cellImage(1), row.cellImage(2)}), (QList<int>{1, -1, 2}));
    }
    QCOMPARE(list.view.selectedRow(), select ? 0 : -1);
}

void TestSortList::viewKeepsColumnWidthsAndScroll()
{
    // Hidden columns are width 0 on the trainee list and must stay hidden through a sort; with
    // nothing selected the list stays where the operator scrolled it.
    std::vector<ListRow> rows;
    for (int i = 0; i < 200; ++i)
        rows.push_back(makeRow({QString::number(i), u"%1"_s.arg(199 - i, 3, 10, QLatin1Char('0')), u"fee"_s}, i + 1));
    ListFixture list(std::move(rows));
    QVERIFY(QTest::qWaitForWindowExposed(&list.view));
    // 80 + 0 + 300 pixels is wider than the 320-pixel window, which leaves room to scroll
    // sideways.
    list.view.setColumnWidths({80, 0, 300});
    QCoreApplication::processEvents(); // lays out the new widths
    list.view.verticalScrollBar()->setValue(50);
    list.view.horizontalScrollBar()->setValue(40);
    QCOMPARE(list.view.verticalScrollBar()->value(), 50);
    QCOMPARE(list.view.horizontalScrollBar()->value(), 40);

    SortListByColumn(list.view, 1, true);
    QCoreApplication::processEvents();

    QCOMPARE(list.model.cellText(0, 1), u"000"_s);
    QCOMPARE(list.view.horizontalHeader()->sectionSize(1), 0);
    QCOMPARE(list.view.horizontalHeader()->sectionSize(2), 300);
    QCOMPARE(list.view.verticalScrollBar()->value(), 50);
    QCOMPARE(list.view.horizontalScrollBar()->value(), 40);

    // Scrolling the selected row into view moves the rows only.
    list.view.selectRow(60);
    // Set again right before the sort, so the check below sees only what the sort does.
    list.view.horizontalScrollBar()->setValue(40);
    SortListByColumn(list.view, 1, false);
    QCoreApplication::processEvents();
    // Row 60 held "060" after the ascending sort, and the selection follows it to its new place in
    // descending order.
    QCOMPARE(list.model.cellText(list.view.selectedRow(), 1), u"060"_s);
    QCOMPARE(list.view.horizontalScrollBar()->value(), 40);
}

QTEST_MAIN(TestSortList)
#include "test_sort_list.moc"
