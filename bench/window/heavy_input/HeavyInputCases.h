#pragma once

// The cases of bench_heavy_input, one file each. Each prints its own lines and returns the
// number of measurements it could not make.
namespace HeavyInput {

int oneLineText();
int legacyTexts();
int longCharacters();
int shortLines();
int costlyPdf();
int hugeRenamerEdit();

} // namespace HeavyInput
