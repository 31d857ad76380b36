#include "HeavyInputCases.h"

#include <cstdio>

int HeavyInput::costlyPdf()
{
    std::printf("costlyPdf: not measured yet\n");
    return 1;
}
