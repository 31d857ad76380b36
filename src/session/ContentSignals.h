#pragma once

#include <QString>
#include <QStringList>

// What could be read of one file's or folder's content: what naming by content tells the
// model about an item.
struct ContentSignals
{
    // The item's last path component, unchanged.
    QString fileName;
    // The path extension in lower case; empty when there is none.
    QString ext;
    // Text taken from the item, or the summary of a folder; empty when there is none.
    QString textSnippet;
    // Lower-case labels of an image, at most 8.
    QStringList imageTags;
    bool isDirectory = false;
};
