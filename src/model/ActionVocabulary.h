#pragma once

#include "model/FormatPreset.h"
#include "model/FormatToken.h"
#include "model/RenameActionType.h"
#include "model/TokenFieldMenuItem.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the user sees and picks when building a renamer: titles, the Add Action order,
// default formats, field menus and ready-made formats of each kind. Constant tables.
namespace RenameActionTypes {

QString title(RenameActionType type);

// The order in which the editor and the menu bar list the kinds (not the raw order).
const QList<RenameActionType> &addActionOrder();

// The kinds whose format is the whole new base name.
bool usesTokenFormat(RenameActionType type);

// The format a new action starts with; empty for kinds that take no token format.
const Format &defaultFormat(RenameActionType type);

const QList<TokenFieldMenuItem> &fieldMenu(RenameActionType type);

// Every field name of the kind's menu in menu order, groups replaced by their names.
QStringList allFieldNames(RenameActionType type);

const QList<FormatPreset> &presets(RenameActionType type);

} // namespace RenameActionTypes

// "Year" ... "AM/PM": the fields whose presence shows an action's date options.
const QStringList &dateFieldNames();
