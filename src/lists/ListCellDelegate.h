#pragma once

#include "lists/CharacterAdvances.h"

#include <QStyledItemDelegate>

#include <optional>

namespace vanteo {

class RecordListModel;

// Paints a list cell as the style does (selection, focus frame, elided text in the text
// colour) but lays its text out once: the style's item painting lays out each cell's text
// three times to place and elide it, most of painting a screen of the list. The cells are
// plain text.
class ListCellDelegate : public QStyledItemDelegate
{
public:
    ListCellDelegate(const RecordListModel *model, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const RecordListModel *m_model;
    // For telling, without a layout, that a text fits its cell and needs no eliding.
    mutable std::optional<CharacterAdvances> m_advances;
};

} // namespace vanteo
