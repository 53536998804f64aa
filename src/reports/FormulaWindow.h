#pragma once

#include "reports/ReportRequest.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;

namespace vanteo {

// "公式设置": defines one computed column, a name and a formula over the printed columns.
// Accepted only with a name and a formula that evaluates.
class FormulaWindow : public QDialog
{
    Q_OBJECT

public:
    // printedTitles: the titles a formula may refer to, offered in 列内容.
    explicit FormulaWindow(const QStringList &printedTitles, QWidget *parent = nullptr);

    // The column as typed; what the caller adds once the window was accepted.
    CustomColumn column() const;

private:
    void referenceChosen(int index);
    void confirm();

    QLineEdit *m_name;
    QComboBox *m_references;
    QLineEdit *m_formula;
};

} // namespace vanteo
