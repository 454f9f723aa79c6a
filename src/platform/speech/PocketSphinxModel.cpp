#include "PocketSphinxModel.h"

#include <QFileInfo>

#include <pocketsphinx.h>

#include <malloc.h>

namespace pw {

SpeechModelFiles SpeechModelFiles::englishUS()
{
    const QString folder = QStringLiteral("/usr/share/pocketsphinx/model/en-us/");
    return {folder + QStringLiteral("en-us"), folder + QStringLiteral("en-us.lm.bin"),
            folder + QStringLiteral("cmudict-en-us.dict")};
}

bool SpeechModelFiles::exist() const
{
    return QFileInfo(acousticModel).isDir() && QFileInfo(languageModel).isFile() && QFileInfo(dictionary).isFile();
}

struct PocketSphinxModel::Loaded {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* decoder = nullptr;

    ~Loaded()
    {
        if (decoder)
            ps_free(decoder);
        if (config)
            cmd_ln_free_r(config);
        // The model is tens of thousands of small blocks; without a trim most of the freed
        // memory stays with the allocator instead of going back to the system.
        malloc_trim(0);
    }
};

PocketSphinxModel::PocketSphinxModel(SpeechModelFiles files)
    : m_files(std::move(files))
{
}

PocketSphinxModel::~PocketSphinxModel() = default;

bool PocketSphinxModel::isLoaded()
{
    return m_loaded != nullptr;
}

ps_decoder_t* PocketSphinxModel::decoder()
{
    if (m_loaded)
        return m_loaded->decoder;
    const QByteArray hmm = m_files.acousticModel.toLocal8Bit();
    const QByteArray lm = m_files.languageModel.toLocal8Bit();
    const QByteArray dict = m_files.dictionary.toLocal8Bit();
    auto loaded = std::make_unique<Loaded>();
    // End of speech after 0.9 s of silence: a natural pause of 0.7 s stays inside one sentence,
    // while the final text follows a second after the speaker stops. The second search passes
    // (-fwdflat, -bestpath) would cost up to a second at the end of a long sentence for no gain
    // in accuracy on dictation-length phrases.
    loaded->config = cmd_ln_init(nullptr, ps_args(), TRUE,
                                 "-hmm", hmm.constData(),
                                 "-lm", lm.constData(),
                                 "-dict", dict.constData(),
                                 "-vad_postspeech", "90",
                                 "-fwdflat", "no",
                                 "-bestpath", "no",
                                 "-logfn", "/dev/null",
                                 nullptr);
    if (loaded->config)
        loaded->decoder = ps_init(loaded->config);
    if (!loaded->decoder)
        return nullptr;
    m_loaded = std::move(loaded);
    return m_loaded->decoder;
}

} // namespace pw
