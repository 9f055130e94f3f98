// Upper case of a text in the ANSI code page (the song texts of the descriptions): ansi_upper_case of
// the code-page layer.
#pragma once

#include "platform/text/code_page.h"
