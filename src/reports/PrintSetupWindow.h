#pragma once

#include "reports/PrintSettings.h"
#include "reports/ReportRequest.h"

#include <QDialog>
#include <QFont>
#include <QList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace vanteo {

class ColourButton;
class RecordListView;

// The list the print commands print; it keeps its last value after the setup window closes.
RecordListView *PrintTarget();

// Makes target the print target and shows a fresh setup window for it, non-modally.
void OpenPrintSetup(RecordListView *target, QWidget *parent);

// "打印预览设置": shapes the report of the print target and opens its preview.
class PrintSetupWindow : public QDialog
{
    Q_OBJECT

public:
    explicit PrintSetupWindow(QWidget *parent = nullptr);

    // The report the operator chose; std::nullopt (and the reason shown) when no column is
    // chosen, or statistics are asked for without a column to sum.
    std::optional<ReportRequest> request();
    const QList<CustomColumn> &customColumns() const { return m_customColumns; }

private:
    void createControls();
    void layOutControls();
    void connectControls();
    void fillFromTarget();
    void applySettings(const PrintSettings &settings);
    PrintSettings currentSettings() const;
    QStringList printedTitles() const;

    void printedColumnChanged(QListWidgetItem *item);
    void statisticsChosen();
    void colourChoiceClicked(QCheckBox *box);
    void chooseTitleFont();
    void addCustomColumn();
    void removeCustomColumn();
    void preview();

    QPushButton *m_fontButton;
    ColourButton *m_titleColour; // the title font's colour: the font dialog has none
    QPushButton *m_addButton;
    QPushButton *m_previewButton;
    QPushButton *m_cancelButton;
    QListWidget *m_columns;
    QLineEdit *m_title;
    QLineEdit *m_date;
    QPlainTextEdit *m_remark;
    QComboBox *m_paper;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QList<QRadioButton *> m_lineStyles;
    QComboBox *m_pageNumbers;
    QLineEdit *m_rowsPerPage;
    QLineEdit *m_fontSize;
    QCheckBox *m_sequence;
    QCheckBox *m_keep;
    QListWidget *m_customList;
    QMenu *m_customMenu;
    QRadioButton *m_noTotals;
    QRadioButton *m_countTotals;
    QRadioButton *m_statistics;
    QListWidget *m_statisticColumns;
    QCheckBox *m_noColours;
    QCheckBox *m_palette;
    QCheckBox *m_byRows;
    QCheckBox *m_byColumns;
    QList<ColourButton *> m_rowColours;    // header, odd rows, even rows
    QList<ColourButton *> m_columnColours; // header, odd columns, even columns

    QFont m_titleFont;
    QList<CustomColumn> m_customColumns;
};

} // namespace vanteo
