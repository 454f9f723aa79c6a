#include "Base64Text.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace pw::base64 {

namespace {

// OpenSSL's block coders take an int length, so inputs go through in slices; a multiple of
// three (encoding) and of four (decoding) keeps the slices' texts joining without padding.
constexpr qsizetype encodeSlice = qsizetype(3) << 20;
constexpr qsizetype decodeSlice = qsizetype(4) << 20;
// Above this many slices the work is shared among the cores: the sealed payload of a backup
// with screenshots is coded in one piece of a hundred megabytes or more.
constexpr qsizetype slicesPerWorker = 2;
constexpr unsigned maximumWorkers = 8;

bool isAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

auto* bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
auto* bytes(char* p) { return reinterpret_cast<unsigned char*>(p); }

// Runs job(i) for every slice i, on this thread alone or on several. Each slice writes its own
// part of the output, so they need no coordination beyond the shared counter.
template <typename Job>
void forEachSlice(qsizetype count, Job job)
{
    const unsigned workers = std::min({maximumWorkers, std::max(1u, std::thread::hardware_concurrency()),
                                       unsigned(std::max<qsizetype>(1, count / slicesPerWorker))});
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            job(i);
    };
    std::vector<std::jthread> helpers;
    for (unsigned w = 1; w < workers; ++w)
        helpers.emplace_back(work);
    work();
}

} // namespace

void append(QByteArray& out, QByteArrayView input)
{
    const qsizetype start = out.size();
    out.resize(start + encodedLength(input.size()));
    char* text = out.data() + start;
    const qsizetype slices = (input.size() + encodeSlice - 1) / encodeSlice;
    forEachSlice(slices, [&](qsizetype i) {
        const qsizetype from = i * encodeSlice;
        const qsizetype length = std::min(encodeSlice, input.size() - from);
        char* to = text + from / 3 * 4;
        // EVP_EncodeBlock puts a zero after its text. A slice followed by another codes its last
        // group apart, so that zero never lands in the text of a slice coded on another thread;
        // the last slice's zero goes where QByteArray keeps its own.
        const bool last = from + length == input.size();
        const qsizetype head = last ? length : length - 3;
        EVP_EncodeBlock(bytes(to), bytes(input.data() + from), static_cast<int>(head));
        if (!last) {
            unsigned char group[5];
            EVP_EncodeBlock(group, bytes(input.data() + from + head), 3);
            std::copy_n(group, 4, to + head / 3 * 4);
        }
    });
}

std::optional<QByteArray> decode(QByteArrayView text)
{
    if (text.isEmpty())
        return QByteArray();
    if (text.size() % 4 != 0)
        return std::nullopt;
    // OpenSSL's decoder trims white space at the ends and reads '=' anywhere as zero bits; the
    // stored form has neither, so padding may only close the text.
    const qsizetype size = text.size();
    const qsizetype padding = text[size - 1] != '=' ? 0 : text[size - 2] != '=' ? 1 : 2;
    if (!isAlphabet(text[0]) || !isAlphabet(text[size - 1 - padding]) || text.first(size - padding).contains('='))
        return std::nullopt;

    QByteArray out(size / 4 * 3, Qt::Uninitialized);
    std::atomic<bool> failed{false};
    const qsizetype slices = (size + decodeSlice - 1) / decodeSlice;
    forEachSlice(slices, [&](qsizetype i) {
        const qsizetype from = i * decodeSlice;
        const auto length = static_cast<int>(std::min(decodeSlice, size - from));
        const int written = EVP_DecodeBlock(bytes(out.data() + from / 4 * 3), bytes(text.data() + from), length);
        // Fewer bytes than the slice calls for means it trimmed white space off a slice's end.
        if (written != length / 4 * 3)
            failed = true;
    });
    if (failed)
        return std::nullopt;
    out.truncate(out.size() - padding);
    return out;
}

} // namespace pw::base64
