/*
 * Drops a row when its column 0 display text holds the replacement character.
 */
#include "ReadableNames.h"

bool ReadableNamesOnly::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QString name = sourceModel()->index(sourceRow, 0, sourceParent).data().toString();
    return !name.contains(QChar::ReplacementCharacter);
}
