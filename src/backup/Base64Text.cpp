#include "Base64Text.h"

#include <algorithm>

namespace pw::base64 {

void append(QByteArray& out, QByteArrayView bytes)
{
    // A multiple of three, so that the slices' texts join without inner padding.
    constexpr qsizetype slice = 3 * 1024 * 1024;
    for (qsizetype done = 0; done < bytes.size(); done += slice) {
        const qsizetype length = std::min(slice, bytes.size() - done);
        out.append(QByteArray::fromRawData(bytes.data() + done, length).toBase64());
    }
}

std::optional<QByteArray> decode(QByteArrayView text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), text.size()),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return std::move(result.decoded);
}

} // namespace pw::base64
