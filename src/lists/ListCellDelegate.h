#pragma once

#include <QStyledItemDelegate>

namespace vanteo {

class RecordListModel;

// Paints a list cell as the style does (selection, focus frame, elided text in the text
// colour) but lays its text out once: the style's item painting lays out each cell's text
// twice more to place it, a third of painting a screen of the list. The cells are plain text.
class ListCellDelegate : public QStyledItemDelegate
{
public:
    ListCellDelegate(const RecordListModel *model, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const RecordListModel *m_model;
};

} // namespace vanteo
