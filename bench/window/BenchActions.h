#pragma once

#include "model/RenameAction.h"

#include <QList>

#include <iterator>

// `count` actions of every kind in turn, as a long renamer made by hand or by a script holds them.
inline QList<RenameAction> everyKindOfAction(int count)
{
    const RenameActionType kinds[] = {RenameActionType::replace,      RenameActionType::customFormat,
                                      RenameActionType::convertCase,  RenameActionType::sequence,
                                      RenameActionType::addPrefix,    RenameActionType::removeCharacters,
                                      RenameActionType::setExtension, RenameActionType::dateFormat};
    QList<RenameAction> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(RenameAction::makeAction(kinds[i % std::size(kinds)]));
    return list;
}
