/*
 * Fixes the size in pixels; zero points mark that unit as unused.
 */
#include "TextSize.h"

TextSize windowTextSize()
{
    return {0, 11};
}
