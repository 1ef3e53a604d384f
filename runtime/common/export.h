// Marks a definition as part of a library's interface; everything else stays hidden.
#pragma once

#define QEL_EXPORT __attribute__((visibility("default")))
