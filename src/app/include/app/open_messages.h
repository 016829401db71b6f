#pragma once
// The messages of an open that did not happen: each names the file, and a refused data file also
// the first line that could not be used.

#include <QString>

#include "numerics/expected.h"

namespace kestrane {

struct ReadFaults;
struct RejectedLine;

// "Error in data file!" (or the reader's own message) with the file's name and, for a file its
// reader refused, the reason and the number and text of the first line it could not use.
QString OpenFailureText(const QString &fileName, const Error &error, const RejectedLine &where);
QString FileNotFoundText(const QString &fileName);
// After a data file opened: how many of its values could not be read and the first file lines
// that hold them; empty when there were none.
QString UnreadValuesText(const QString &fileName, const ReadFaults &faults);
QString FolderNotFileText(const QString &folder);

} // namespace kestrane
