#pragma once

#include <QByteArray>
#include <QString>

// "Rename with Quorvantile" in the file managers that keep such commands per user: a
// Nautilus script and a Thunar custom action. (Dolphin's service menu is installed with
// the program.) Both run "quorvantile --service" with the selected files. Core only: the
// install-file-manager-actions target runs these through a small tool of its own.
namespace FileManagerActions {

// The identity of our action among Thunar's custom actions.
inline constexpr char thunarUniqueId[] = "quorvantile-rename";
inline constexpr char nautilusScriptName[] = "Rename with Quorvantile";

// The script Nautilus runs, in the folder it shows, with the selected files as arguments
// (names relative to that folder for local files, which the launch resolves there).
QByteArray nautilusScript();

// Our <action> element of Thunar's uca.xml, without a line break at either end.
QByteArray thunarAction();

struct Merge
{
    QByteArray content; // the file's new content
    bool changed = false;
    QString error; // the file cannot be read as Thunar's actions: nothing to write
};

// Thunar's uca.xml with our action in it: an action with our unique id is replaced in
// place, else ours is added at the end; every other action and every other byte of the
// file stay as they were. An empty input (no file yet) gives a new file. Running it on
// its own output changes nothing.
Merge mergeThunarAction(const QByteArray &uca);

// The per-user pieces, written into the user's folders: the data folder
// ($XDG_DATA_HOME, else ~/.local/share) and the configuration folder ($XDG_CONFIG_HOME,
// else ~/.config). uca.xml is replaced atomically, and a copy of the old one is kept as
// uca.xml.bak whenever it changes. An empty text means done, else what went wrong.
QString installNautilusScript(const QString &dataFolder);
QString installThunarAction(const QString &configFolder);

QString userDataFolder();
QString userConfigFolder();

} // namespace FileManagerActions
