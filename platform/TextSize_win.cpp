/*
 * Fixes the size in points, leaving pixels at zero as unused.
 */
#include "TextSize.h"

TextSize windowTextSize()
{
    return {8, 0};
}
