#pragma once

#include <QString>

#include <optional>

// A name the language model wrote, made fit to stand for the field "AI Name": trimmed,
// without a repeated extension (`ext`, in any case), with line feeds turned into spaces
// and control and text-direction characters removed; nothing when that leaves nothing.
// Names read back from the cache of generated names go through it too, since its file
// can be edited by hand.
std::optional<QString> cleanedGeneratedName(const QString &name, const QString &ext);
