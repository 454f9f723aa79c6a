/*
 * Builds the text a field shows while dictating, from its earlier text and the transcript.
 */
#include "TranscriptMerge.h"

#include "model/Thread.h"

namespace pw {

QString combined(const QString& base, const QString& transcript)
{
    const auto trimmedBase = nonEmpty(base);
    const auto trimmedTranscript = nonEmpty(transcript);
    // The space appears only between two present parts.
    if (trimmedBase && trimmedTranscript)
        return *trimmedBase + QLatin1Char(' ') + *trimmedTranscript;
    if (trimmedBase)
        return *trimmedBase;
    return trimmedTranscript.value_or(QString());
}

} // namespace pw
