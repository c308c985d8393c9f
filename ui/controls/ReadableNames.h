#pragma once

#include <QSortFilterProxyModel>

/// Keeps out of a file chooser every name that holds U+FFFD. Qt reads a name that is not valid
/// in the file-name encoding with that character where the bytes were, so such an entry could
/// stand for a folder other than the one it opens: one that anybody may have made.
class ReadableNamesOnly final : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
