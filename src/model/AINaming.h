#pragma once

#include <QString>

#include <functional>

// Naming files by their content with a local language model.
namespace AINaming {

// Whether a model is there to ask: what the registered source says, false without one.
// Safe on any thread; never blocks.
bool isAvailable();
// The application's model services register here how availability is read (the model
// library sits above this one); an empty function unregisters.
void setAvailabilitySource(std::function<bool()> source);

// The field name of the name that the on-device model generates for a file. Every part
// that builds, shows or resolves that field uses this one text.
inline QString tokenName() { return QStringLiteral("AI Name"); }

} // namespace AINaming
