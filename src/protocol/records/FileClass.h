#pragma once
// A file: a profile picture's bytes or digest, or an asset's content.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct FileClass
{
    QString name;
    qint64 size = 0;
    QByteArray md5;
    QByteArray blob;
    QString type;
    QString base64;

    LUMENO_RECORD(FileClass, name, size, md5, blob, type, base64)
};

} // namespace lumeno
