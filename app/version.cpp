/*
 * Supplies a fallback version text when the build defines none.
 */
#include "app/version.h"

#ifndef LUMO_VERSION_TEXT
#define LUMO_VERSION_TEXT "0.0.0"
#endif

const char* lumoVersionText() { return LUMO_VERSION_TEXT; }
