#pragma once
// The records of the IR8A file, 1200 characters each: the header that names the employer, one
// detail per employee and the trailer with the count and the column totals. The IR8A
// supplement file uses the same three records.

#include "submission/record_layout.h"

namespace ye::submission {

extern const Layout kIr8aHeader;
extern const Layout kIr8aDetail;
extern const Layout kIr8aTrailer;

}  // namespace ye::submission
