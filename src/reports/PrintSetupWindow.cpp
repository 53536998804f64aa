/*
 * The print-preview setup dialog. It lists the target list's columns and offers title, paper, line
 * style, page numbers, totals, colours and computed columns. On preview it saves the choices,
 * turns the controls into a ReportRequest, builds the report grid over the target list and shows
 * it. The target is kept in a function-local QPointer set by OpenPrintSetup, so it reads as null
 * once that list is destroyed. The constructor runs createControls, layOutControls and
 * connectControls in that order, because layout and connections use the widgets made first.
 */
#include "reports/PrintSetupWindow.h"

#include "data/Conversions.h"
#include "lists/RecordListView.h"
#include "reports/BuildReport.h"
#include "reports/ColourButton.h"
#include "reports/FormulaModule.h"
#include "reports/FormulaWindow.h"
#include "reports/LineStylePicture.h"
#include "reports/PrintChoices.h"
#include "reports/ReportPreview.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"
#include "ui/Named.h"
#include "ui/ProgressWindow.h"
#include "ui/ScreenPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vanteo {

namespace {

const QString ErrorTitle = QStringLiteral("错误");
// Range for the body font size text, checked in request() only when the text is not empty.
constexpr int MinBodyFontSize = 1;
constexpr int MaxBodyFontSize = 72;
const QString NoticeTitle = QStringLiteral("提示");

// One target shared by every setup window; the QPointer becomes null when the list is deleted, so
// each user of PrintTarget checks it.
QPointer<RecordListView> &TargetSlot()
{
    static QPointer<RecordListView> target;
    return target;
}

// Items for the column and statistic lists: checkable but not editable, starting unchecked.
QListWidgetItem *UncheckedItem(const QString &text)
{
    auto *item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

// The texts in row order, all of them or only the checked ones; with checkedOnly false it also
// serves the custom-column list, whose items are plain.
QStringList Texts(const QListWidget *list, bool checkedOnly)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        if (!checkedOnly || list->item(row)->checkState() == Qt::Checked)
            texts.append(list->item(row)->text());
    }
    return texts;
}

// Walks from the end so that taking an item does not shift rows still to be visited; every item
// with exactly that text goes, duplicates included.
void RemoveItemsNamed(QListWidget *list, const QString &text)
{
    for (int row = list->count() - 1; row >= 0; --row) {
        if (list->item(row)->text() == text)
            delete list->takeItem(row);
    }
}

// A row of label, field taking the spare width, and an optional note after it.
QWidget *Labelled(const QString &label, QWidget *field, const QString &note = {})
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label));
    layout->addWidget(field, 1);
    if (!note.isEmpty())
        layout->addWidget(new QLabel(note));
    return row;
}

// Pickers start disabled; colourChoiceClicked enables a scheme's three only while its box is
// checked.
ColourButton *Picker(const QString &name)
{
    auto *picker = named<ColourButton>(name);
    picker->setEnabled(false);
    return picker;
}

} // namespace

RecordListView *PrintTarget()
{
    return TargetSlot();
}

// The target is set before the window is built, because the constructor fills the column list from
// it. The window deletes itself when closed.
void OpenPrintSetup(RecordListView *target, QWidget *parent)
{
    TargetSlot() = target;
    auto *window = new PrintSetupWindow(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    PlaceWindow(window, window->sizeHint());
    window->show();
}

PrintSetupWindow::PrintSetupWindow(QWidget *parent) : QDialog(parent), m_titleFont(DefaultTitleFont())
{
    setObjectName(QStringLiteral("打印预览设置"));
    setWindowTitle(QStringLiteral("打印预览设置"));
    createControls();
    layOutControls();
    connectControls();

    // Opened while a preview is in front, the window shows only its design-time state: no
    // columns, no date line, no stored settings.
    const QWidget *active = QApplication::activeWindow();
    if (!active || active->windowTitle() != ReportPreviewTitle) {
        // Columns are listed unchecked; stored settings hold no column choice, so every opening
        // starts with none checked.
        fillFromTarget();
        m_date->setText(PrintDateLine(QDate::currentDate()));
        m_customColumns.clear();
        // Stored values replace the defaults set in createControls; with none stored, neither
        // orientation button is checked.
        if (const auto stored = LoadPrintSettings())
            applySettings(*stored);
    }
    m_title->setFocus();
}

void PrintSetupWindow::createControls()
{
    m_fontButton = NamedButton(QStringLiteral("字体"), QStringLiteral("标题字体"));
    m_titleColour = named<ColourButton>(QStringLiteral("标题字色"));
    m_titleColour->setToolTip(QStringLiteral("标题文字颜色"));
    // Starts black (0), unlike ColourButton's white default, matching PrintSettings::titleColour.
    m_titleColour->setColour(0);
    m_addButton = NamedButton(QStringLiteral("添加"), QStringLiteral("添加"));
    m_previewButton = NamedButton(QStringLiteral("打印预览"), QStringLiteral("打印预览"));
    m_cancelButton = NamedButton(QStringLiteral("取消"), QStringLiteral("取消"));
    m_columns = named<QListWidget>(QStringLiteral("显示列表框"));
    m_title = named<QLineEdit>(QStringLiteral("标题"));
    m_date = named<QLineEdit>(QStringLiteral("日期"));
    m_remark = named<QPlainTextEdit>(QStringLiteral("备注"));
    m_paper = named<QComboBox>(QStringLiteral("纸张"));
    m_paper->addItems({QStringLiteral("默认纸"), QStringLiteral("A3纸(297x420毫米)"), QStringLiteral("A4纸(210x297毫米)"),
                       QStringLiteral("A5纸(148x210毫米)"), QStringLiteral("B4纸(250x354毫米)"),
                       QStringLiteral("B5纸(182x257毫米)"), QStringLiteral("四开(215x275毫米)"),
                       QStringLiteral("十六开(146x215毫米)"), QStringLiteral("三十二开(97x151毫米)")});
    // -1 leaves no paper chosen, matching PrintSettings::paper; the index itself goes into the
    // request, so the first item is 0.
    m_paper->setCurrentIndex(-1);
    m_portrait = named<QRadioButton>(QStringLiteral("纸张方向0"), QStringLiteral("纵向"));
    m_landscape = named<QRadioButton>(QStringLiteral("纸张方向1"), QStringLiteral("横向"));
    // m_lineStyles grows by one each pass, so the pictures are styles 1 to 4 in button order;
    // request() sends the checked button's position plus one.
    for (const char *name : {"线型1", "类别2", "线型3", "线型4"}) {
        auto *style = named<QRadioButton>(QString::fromUtf8(name));
        style->setIcon(LineStylePicture(int(m_lineStyles.size()) + 1));
        style->setIconSize(QSize(16, 16));
        m_lineStyles.append(style);
    }
    m_lineStyles.first()->setChecked(true);
    m_pageNumbers = named<QComboBox>(QStringLiteral("页号位置"));
    m_pageNumbers->addItems({QStringLiteral("无页号"), QStringLiteral("上左"), QStringLiteral("上中"), QStringLiteral("上右"),
                             QStringLiteral("下左"), QStringLiteral("下中"), QStringLiteral("下右")});
    // The index, 0 for no page number, goes into the request as the position; -1 means none
    // chosen.
    m_pageNumbers->setCurrentIndex(-1);
    m_rowsPerPage = named<QLineEdit>(QStringLiteral("行数"));
    m_fontSize = named<QLineEdit>(QStringLiteral("字体大小"), QStringLiteral("30"));
    m_sequence = named<QCheckBox>(QStringLiteral("序号"), QStringLiteral("增加序号列"));
    m_keep = named<QCheckBox>(QStringLiteral("保存配置"), QStringLiteral("保存配置"));
    // On by default, so pressing preview stores the choices unless the box is cleared.
    m_keep->setChecked(true);
    m_customList = named<QListWidget>(QStringLiteral("新列列表框"));
    m_customList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_customMenu = named<QMenu>(QStringLiteral("右键菜单"), QStringLiteral("右键菜单"), this);
    m_noTotals = named<QRadioButton>(QStringLiteral("不打合计"), QStringLiteral("不打印"));
    m_noTotals->setChecked(true);
    m_countTotals = named<QRadioButton>(QStringLiteral("打合计"), QStringLiteral("打印合计"));
    m_statistics = named<QRadioButton>(QStringLiteral("打统计"), QStringLiteral("打印统计"));
    m_statisticColumns = named<QListWidget>(QStringLiteral("统计列表框"));
    // Enabled only while statistics is the totals choice; see connectControls and
    // statisticsChosen.
    m_statisticColumns->setEnabled(false);
    m_noColours = named<QCheckBox>(QStringLiteral("默认色"), QStringLiteral("默认色"));
    m_palette = named<QCheckBox>(QStringLiteral("自配色"), QStringLiteral("自带配色"));
    m_byRows = named<QCheckBox>(QStringLiteral("自定义行"), QStringLiteral("自定义行"));
    m_byColumns = named<QCheckBox>(QStringLiteral("自定义列"), QStringLiteral("自定义列"));
    // Header, odd and even, in that order in both lists; applySettings and currentSettings index
    // them 0 to 2.
    m_rowColours = {Picker(QStringLiteral("标题颜色")), Picker(QStringLiteral("奇行色")), Picker(QStringLiteral("偶行色"))};
    m_columnColours = {Picker(QStringLiteral("标题颜色1")), Picker(QStringLiteral("奇列色")), Picker(QStringLiteral("偶列色"))};
}

void PrintSetupWindow::layOutControls()
{
    // Three columns sized 1:2:1: printable columns; title and page options; custom columns with
    // totals and colours. Preview and cancel sit below on the right.
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("选择要打印的列:")));
    left->addWidget(m_columns, 1);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(Labelled(QStringLiteral("打印标题:"), m_title), 1);
    titleRow->addWidget(m_fontButton);
    titleRow->addWidget(m_titleColour);
    auto *orientation = new QGroupBox(QStringLiteral("纸张设置:"));
    auto *orientationLayout = new QHBoxLayout(orientation);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    auto *lineStyles = new QGroupBox(QStringLiteral("线条类别:"));
    auto *lineStylesLayout = new QHBoxLayout(lineStyles);
    for (QRadioButton *style : m_lineStyles)
        lineStylesLayout->addWidget(style);
    auto *middle = new QVBoxLayout;
    middle->addLayout(titleRow);
    middle->addWidget(Labelled(QStringLiteral("打印日期:"), m_date));
    middle->addWidget(new QLabel(QStringLiteral("备注:")));
    middle->addWidget(m_remark, 1);
    middle->addWidget(Labelled(QStringLiteral("纸张:"), m_paper));
    middle->addWidget(orientation);
    middle->addWidget(lineStyles);
    middle->addWidget(Labelled(QStringLiteral("页号位置:"), m_pageNumbers));
    middle->addWidget(Labelled(QStringLiteral("每页行数:"), m_rowsPerPage, QStringLiteral("(空为自动分页)")));
    middle->addWidget(Labelled(QStringLiteral("字体大小:"), m_fontSize, QStringLiteral("(可为空)")));
    middle->addWidget(m_sequence);
    middle->addWidget(m_keep);

    auto *totals = new QGroupBox(QStringLiteral("合计/统计行:"));
    auto *totalsLayout = new QVBoxLayout(totals);
    auto *totalsChoice = new QHBoxLayout;
    totalsChoice->addWidget(m_noTotals);
    totalsChoice->addWidget(m_countTotals);
    totalsChoice->addWidget(m_statistics);
    totalsLayout->addLayout(totalsChoice);
    totalsLayout->addWidget(m_statisticColumns);
    auto *colours = new QGroupBox(QStringLiteral("背景颜色设置:"));
    auto *coloursLayout = new QGridLayout(colours);
    coloursLayout->addWidget(m_noColours, 0, 0);
    coloursLayout->addWidget(m_palette, 0, 1);
    // Each scheme takes five grid rows: a section label, its box, then three label-and-picker
    // rows. Starting at rows 1 and 6 keeps the two apart, as row 0 holds the first two boxes.
    const auto addScheme = [coloursLayout](int row, const QString &section, QCheckBox *box,
                                           const QList<ColourButton *> &pickers, const QStringList &labels) {
        coloursLayout->addWidget(new QLabel(section), row, 0, 1, 2);
        coloursLayout->addWidget(box, row + 1, 0, 1, 2);
        for (int k = 0; k < 3; ++k) {
            coloursLayout->addWidget(new QLabel(labels[k]), row + 2 + k, 0);
            coloursLayout->addWidget(pickers[k], row + 2 + k, 1);
        }
    };
    addScheme(1, QStringLiteral("----- 自定义行 -----"), m_byRows, m_rowColours,
              {QStringLiteral("标题行颜色:"), QStringLiteral("奇数行颜色:"), QStringLiteral("偶数行颜色:")});
    addScheme(6, QStringLiteral("------ 自定义列 ------"), m_byColumns, m_columnColours,
              {QStringLiteral("标题行颜色:"), QStringLiteral("奇数列颜色:"), QStringLiteral("偶数列颜色:")});
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("添加自定义列:")));
    right->addWidget(m_customList);
    right->addWidget(m_addButton);
    right->addWidget(totals);
    right->addWidget(colours);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(middle, 2);
    columns->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_previewButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
}

void PrintSetupWindow::connectControls()
{
    // Keeps the statistic list in step with the printed columns as their boxes are ticked.
    connect(m_columns, &QListWidget::itemChanged, this, &PrintSetupWindow::printedColumnChanged);
    // Choosing no totals or counts only disables the statistic list; its entries and checks stay.
    for (QRadioButton *plain : {m_noTotals, m_countTotals})
        connect(plain, &QRadioButton::clicked, m_statisticColumns, [this] { m_statisticColumns->setEnabled(false); });
    connect(m_statistics, &QRadioButton::clicked, this, &PrintSetupWindow::statisticsChosen);
    // Each box passes itself, so colourChoiceClicked knows which one to keep.
    for (QCheckBox *box : {m_noColours, m_palette, m_byRows, m_byColumns})
        connect(box, &QCheckBox::clicked, this, [this, box] { colourChoiceClicked(box); });
    connect(m_fontButton, &QPushButton::clicked, this, &PrintSetupWindow::chooseTitleFont);
    connect(m_addButton, &QPushButton::clicked, this, &PrintSetupWindow::addCustomColumn);
    // customContextMenuRequested reports the point in viewport coordinates, hence the mapping from
    // the viewport.
    connect(m_customList, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_customMenu->popup(m_customList->viewport()->mapToGlobal(at)); });
    connect(m_customMenu->addAction(QStringLiteral("删除")), &QAction::triggered, this,
            &PrintSetupWindow::removeCustomColumn);
    connect(m_previewButton, &QPushButton::clicked, this, &PrintSetupWindow::preview);
    // Cancel closes without saving; with WA_DeleteOnClose, set by OpenPrintSetup, the window is
    // then deleted.
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void PrintSetupWindow::fillFromTarget()
{
    // One item per horizontal header of the model, in column order, so a list row number is the
    // model column that request() sends. Without a target the list stays empty.
    if (const RecordListView *target = PrintTarget()) {
        const QAbstractItemModel *model = target->model();
        for (int column = 0; column < model->columnCount(); ++column)
            m_columns->addItem(UncheckedItem(model->headerData(column, Qt::Horizontal).toString()));
    }
}

void PrintSetupWindow::applySettings(const PrintSettings &settings)
{
    m_title->setText(settings.title);
    m_remark->setPlainText(settings.remark);
    m_fontSize->setText(settings.fontSize);
    m_rowsPerPage->setText(settings.rowsPerPage);
    m_pageNumbers->setCurrentIndex(settings.pageNumberPosition);
    m_paper->setCurrentIndex(settings.paper);
    m_sequence->setChecked(settings.sequenceColumn);
    (settings.orientation == 0 ? m_portrait : m_landscape)->setChecked(true);
    // Default colours and palette are applied before the own schemes. If several flags were
    // stored, each later colourChoiceClicked unchecks the earlier choice: noColours and byRows
    // both stored end with only byRows checked.
    if (settings.noColours) {
        m_noColours->setChecked(true);
        colourChoiceClicked(m_noColours);
    } else if (settings.palette) {
        m_palette->setChecked(true);
        colourChoiceClicked(m_palette);
    }
    // Both own schemes stored: the rows win, the two are exclusive in the window.
    if (settings.byRows) {
        m_byRows->setChecked(true);
        colourChoiceClicked(m_byRows);
    } else if (settings.byColumns) {
        m_byColumns->setChecked(true);
        colourChoiceClicked(m_byColumns);
    }
    // Picker colours are set after the boxes, enabled or not, so disabled pickers still keep the
    // stored values for the next save.
    const int rowColours[] = {settings.rowHeaderColour, settings.oddRowColour, settings.evenRowColour};
    const int columnColours[] = {settings.columnHeaderColour, settings.oddColumnColour, settings.evenColumnColour};
    for (int k = 0; k < 3; ++k) {
        m_rowColours[k]->setColour(rowColours[k]);
        m_columnColours[k]->setColour(columnColours[k]);
    }
    m_titleColour->setColour(settings.titleColour);
}

// The inverse of applySettings. When neither orientation button is checked, as after an opening
// with nothing stored, orientation comes out 1 (landscape).
PrintSettings PrintSetupWindow::currentSettings() const
{
    PrintSettings settings;
    settings.title = m_title->text();
    settings.remark = m_remark->toPlainText();
    settings.pageNumberPosition = m_pageNumbers->currentIndex();
    settings.paper = m_paper->currentIndex();
    settings.fontSize = m_fontSize->text();
    settings.rowsPerPage = m_rowsPerPage->text();
    settings.sequenceColumn = m_sequence->isChecked();
    settings.orientation = m_portrait->isChecked() ? 0 : 1;
    settings.noColours = m_noColours->isChecked();
    settings.palette = m_palette->isChecked();
    settings.byRows = m_byRows->isChecked();
    settings.byColumns = m_byColumns->isChecked();
    settings.rowHeaderColour = m_rowColours[0]->colour();
    settings.oddRowColour = m_rowColours[1]->colour();
    settings.evenRowColour = m_rowColours[2]->colour();
    settings.columnHeaderColour = m_columnColours[0]->colour();
    settings.oddColumnColour = m_columnColours[1]->colour();
    settings.evenColumnColour = m_columnColours[2]->colour();
    settings.titleColour = m_titleColour->colour();
    return settings;
}

QStringList PrintSetupWindow::printedTitles() const
{
    // Titles of the checked columns in list order: the columns a formula may refer to.
    return Texts(m_columns, true);
}

void PrintSetupWindow::printedColumnChanged(QListWidgetItem *item)
{
    const QString text = item->text();
    // Unchecking removes every statistic entry with that exact text; checking adds one only when
    // no such entry exists, so a title is never listed twice.
    if (item->checkState() != Qt::Checked)
        RemoveItemsNamed(m_statisticColumns, text);
    else if (m_statisticColumns->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        m_statisticColumns->addItem(UncheckedItem(text));
}

void PrintSetupWindow::statisticsChosen()
{
    // Rebuilt on every click, even when statistics was already chosen: the checked columns, then
    // the custom columns, all unchecked, so earlier statistic checks are lost.
    m_statisticColumns->setEnabled(true);
    m_statisticColumns->clear();
    for (const QStringList &texts : {printedTitles(), Texts(m_customList, false)}) {
        for (const QString &text : texts)
            m_statisticColumns->addItem(UncheckedItem(text));
    }
}

void PrintSetupWindow::colourChoiceClicked(QCheckBox *box)
{
    // The four boxes act as an exclusive group that may be empty: checking one unchecks the rest,
    // unchecking leaves none. setChecked does not emit clicked, so this does not call itself
    // again.
    if (box->isChecked()) {
        for (QCheckBox *other : {m_noColours, m_palette, m_byRows, m_byColumns}) {
            if (other != box)
                other->setChecked(false);
        }
    }
    // Then each scheme's pickers are enabled only while its own box is checked.
    for (ColourButton *picker : m_rowColours)
        picker->setEnabled(m_byRows->isChecked());
    for (ColourButton *picker : m_columnColours)
        picker->setEnabled(m_byColumns->isChecked());
}

void PrintSetupWindow::chooseTitleFont()
{
    // A cancelled dialog keeps the current font; the font is read only in request().
    if (const auto font = Dialogs::getFont(this, m_titleFont))
        m_titleFont = *font;
}

void PrintSetupWindow::addCustomColumn()
{
    // The formula window offers only the titles checked at this moment.
    FormulaWindow window(printedTitles(), this);
    if (window.exec() != QDialog::Accepted)
        return;
    const CustomColumn column = window.column();
    // Appended to m_customColumns and m_customList together, so a row of the list is the index of
    // its column; the statistic list gets it as well.
    m_customColumns.append(column);
    m_customList->addItem(column.name);
    m_statisticColumns->addItem(UncheckedItem(column.name));
}

void PrintSetupWindow::removeCustomColumn()
{
    // Only the first selected item is removed.
    const QList<QListWidgetItem *> selected = m_customList->selectedItems();
    if (selected.isEmpty()) {
        MessageBox::show(this, QStringLiteral("没有选择任何要删除的列名！"), NoticeTitle, MessageBox::Icon::Information);
        return;
    }
    // Its row is also its index in m_customColumns, because the two are only ever appended to and
    // removed from together.
    const int index = m_customList->row(selected.first());
    RemoveItemsNamed(m_statisticColumns, selected.first()->text());
    m_customColumns.removeAt(index);
    delete m_customList->takeItem(index);
}

std::optional<ReportRequest> PrintSetupWindow::request()
{
    // Builds the request from the controls, or shows an error and returns std::nullopt when no
    // column is checked, statistics has no column checked, or the font size text is out of range.
    ReportRequest request;
    for (int row = 0; row < m_columns->count(); ++row) {
        // List rows are model columns, as fillFromTarget made them.
        if (m_columns->item(row)->checkState() == Qt::Checked)
            request.columns.append(row);
    }
    if (request.columns.isEmpty()) {
        MessageBox::show(this, QStringLiteral("没有选择要进行打印的列！"), ErrorTitle, MessageBox::Icon::Error);
        return std::nullopt;
    }
    // 0 when no style button is checked; otherwise position plus one, so the third button gives 3.
    request.lineStyle = 0;
    for (int k = 0; k < m_lineStyles.size(); ++k) {
        if (m_lineStyles[k]->isChecked())
            request.lineStyle = k + 1;
    }
    request.rowsPerPage = RowsPerPage(m_rowsPerPage->text());
    const PrintSettings settings = currentSettings();
    request.colours = ColourSchemeOf(settings);
    if (m_countTotals->isChecked()) {
        // totals starts with its kind; for statistics the titles to sum follow, e.g.
        // {TotalsStatistics, "A", "B"}.
        request.totals = {TotalsCount};
    } else if (m_statistics->isChecked()) {
        const QStringList summed = Texts(m_statisticColumns, true);
        if (summed.isEmpty()) {
            MessageBox::show(this, QStringLiteral("没有选择要进行统计的列！"), ErrorTitle, MessageBox::Icon::Error);
            return std::nullopt;
        }
        request.totals = QStringList{TotalsStatistics} + summed;
    } else {
        request.totals = {TotalsNone};
    }
    // A size of 0 gave pages of empty grid; a huge one, one letter a page.
    const double bodySize = TextToNumber(m_fontSize->text());
    // Written as a negated range so any value not inside 1 to 72 fails; "0" and "100" are
    // rejected, while "12.5" passes and BodyFontSize truncates it to 12.
    if (!m_fontSize->text().isEmpty() && !(bodySize >= MinBodyFontSize && bodySize <= MaxBodyFontSize)) {
        MessageBox::show(this, QStringLiteral("字体大小请填写%1到%2之间的数字，或者留空.").arg(MinBodyFontSize).arg(MaxBodyFontSize), ErrorTitle,
                         MessageBox::Icon::Error);
        return std::nullopt;
    }
    // 9 pt stands when there is no target.
    double listPointSize = 9.0;
    if (const RecordListView *target = PrintTarget()) {
        // A font set in pixels has no point size of its own; ask what it comes out as.
        listPointSize = target->font().pointSizeF() > 0 ? target->font().pointSizeF() : QFontInfo(target->font()).pointSizeF();
    }
    // An empty text takes the list's own size, converted to report units by BodyFontSize.
    request.bodyFontSize = BodyFontSize(m_fontSize->text(), listPointSize);
    request.titleFont = TitleFontOf(m_titleFont, m_titleColour->colour());
    request.title = settings.title;
    // The date line is the text as edited, not recomputed from today.
    request.dateLine = m_date->text();
    request.sequenceColumn = settings.sequenceColumn;
    request.paper = settings.paper;
    request.orientation = settings.orientation;
    request.pageNumberPosition = settings.pageNumberPosition;
    request.remark = settings.remark;
    // Custom columns are sent in the order they were added, which is their order in m_customList.
    request.customColumns = m_customColumns;
    return request;
}

void PrintSetupWindow::preview()
{
    // Saved before validation, so even a request that fails is remembered for the next opening.
    SavePrintSettings(currentSettings(), m_keep->isChecked());
    const std::optional<ReportRequest> chosen = request();
    if (!chosen)
        return;
    // Without its evaluator a formula column would come out empty.
    if (QString failure; !chosen->customColumns.isEmpty() && !FormulaModuleLoads(&failure)) {
        MessageBox::show(this, failure, NoticeTitle, MessageBox::Icon::Warning);
        return;
    }
    std::optional<ReportGrid> grid;
    if (const RecordListView *target = PrintTarget()) {
        // Window-modal over this window and the main window, so the list cannot change meanwhile.
        ProgressWindow progress(this, QStringLiteral("打印预览"), QStringLiteral("正在生成报表…"), ProgressWindow::Stop::Allowed);
        // BuildReport gives std::nullopt both for a list that is not report-style and for a stop,
        // so cancelled() tells the two apart; a stop keeps this window open.
        grid = BuildReport(*chosen, SourceOf(*target), progress.callback());
        if (progress.cancelled())
            return;
    }
    // Without a target grid stays empty, and the not-a-report message is shown.
    if (grid)
        ShowReportPreview(std::move(*grid), parentWidget());
    else
        MessageBox::show(this, QStringLiteral("非报表型列表框，不能预览"), NoticeTitle, MessageBox::Icon::Information);
    // Reached after a preview or a message, so the window closes in both cases.
    close();
}

} // namespace vanteo
