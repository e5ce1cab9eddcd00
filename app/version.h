#pragma once

// The application's version: the project version, plus the short commit id when the
// build was made from a git checkout, e.g. "0.1.0 (e16e688)".
const char* lumoVersionText();
