#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

// The command line:
//
//   quorvantile [--service] [--] [FILE...]
//
// Every argument after the program's name belongs to Quorvantile: the application object
// is given the program's name alone, so no file name is ever read as an option of Qt
// ("-reverse", "-style b.txt"). Only two arguments mean something of their own: "--service"
// as the first, and then "--", which ends the options. Every other argument names a file,
// whatever it starts with. Our own launchers (the desktop entry, the file managers'
// actions) put their files after "--".
//
// Arguments are taken as the kernel gave them, as bytes, so that a name in another
// encoding than UTF-8 reaches the list unchanged.
struct LaunchFiles
{
    // In the order given: paths (relative ones against the working folder) and file: URIs.
    QList<QUrl> urls;
    // Arguments that name nothing on disk, as given.
    QList<QByteArray> missing;
};

// The program's own arguments: everything after its name.
QList<QByteArray> programArguments(int argc, char **argv);

// Sorts file arguments: a "file:" URI or a path becomes a file URL when something exists
// there; URIs of any other scheme ("https://…") are dropped without a word.
LaunchFiles launchFilesFromArguments(const QList<QByteArray> &arguments, const QByteArray &workingDirectory);

// The file URLs of `urls` whose paths name something on disk, in order; the others (and
// URLs that are not local files) go to `missing` as their paths or texts. What a running
// instance does with the files a later launch hands it, as a launch does with its
// arguments: a file gone in between is refused, not listed. Asks the disk for each path.
LaunchFiles existingFiles(const QList<QUrl> &urls);

// The message for an argument that names nothing: "quorvantile: no such file: PATH".
QByteArray missingFileMessage(const QByteArray &argument);

// What a launch asks for.
struct LaunchRequest
{
    // "--service" first: the file manager's "Rename with Quorvantile". It takes local
    // files only, and without any it fails ("No files were selected.") instead of opening.
    bool service = false;
    // Whether the launch named anything at all. A launch without names asks for the
    // window; one whose names gave no file (a web address, say) asks for nothing.
    bool namedAnything = false;
    LaunchFiles files;
};

LaunchRequest launchRequestFromArguments(const QList<QByteArray> &arguments, const QByteArray &workingDirectory);

// The message of a service launch without files.
inline constexpr char noFilesSelectedMessage[] = "No files were selected.";

// The token the desktop gave this launch for bringing a window forward: the Wayland
// activation token, else the X11 startup notification id; empty without either.
QString launchActivationToken();
