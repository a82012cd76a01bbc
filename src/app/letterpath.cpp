/*
 * Joins a name to a letter-form folder, adding one backslash only if missing.
 */
#include "app/letterpath.h"

QString letterPathJoin(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('\\')) ? folder + name : folder + QLatin1Char('\\') + name;
}
