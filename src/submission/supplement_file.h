#pragma once
// The IR8A supplement file: the previous year's remuneration recomputed this year (a bonus of
// the previous year paid in this one), as an IR8A file of the year before, from the user's IR8A
// rows of that year. Its records are those of the IR8A file, several fields forced to zero,
// blank or "N". A file without details is not kept.
//
// The writer is writeSupplementFile (itf_writer.h); the pieces it shares with the IR8A file are
// in ir8a_file.h.

#include "submission/ir8a_file.h"
