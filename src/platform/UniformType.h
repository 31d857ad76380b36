#pragma once

#include <QString>

// What the type database (shared-mime-info) says of a file-name extension, in the
// coarse groups that file kinds are made of.
namespace UniformType {

struct Conformance
{
    bool known = false; // some data type has this extension
    bool image = false;
    bool video = false;
    bool audio = false;
    bool archive = false;  // our own list of archive and disk-image extensions
    bool document = false; // PDF, text, spreadsheet, presentation, office and rich text
    bool pdf = false;          // application/pdf
    bool textOrSource = false; // plain text, markup and source code: whatever inherits text/plain
};

// On a lower-case extension without the dot.
Conformance forExtension(const QString &lowerExtension);

} // namespace UniformType
