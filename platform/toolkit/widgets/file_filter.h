// File-dialog filters written the VCL way, "description|patterns" pairs joined by '|' with
// patterns separated by ';', turned into Qt's name filters, "description (pattern pattern)".
#pragma once

#include <QStringList>

#include <string_view>

QStringList QtNameFilters(std::string_view filter);
