#pragma once

#include <QString>
#include <QStringList>

// The computed new name of one file.
struct ProposedName
{
    // As the renamer computed it: before collision numbering and before "/" becomes ":".
    QString name;
    // The labels of the fields that had no value, in the order they were met.
    QStringList missingInfo;

    friend bool operator==(const ProposedName &, const ProposedName &) = default;
};
