/*
 * Keeps a mutex-guarded queue of buffers with a condition variable: append and endAudio fill it,
 * takeAudio empties it in one swap, and interrupt wakes a waiting taker. Each change notifies only
 * after the lock is released.
 */
#include "SpeechRecognitionRequest.h"

namespace pw {

void SpeechRecognitionRequest::append(const AudioBuffer& buffer)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return;
        m_queue.push_back(buffer);
    }
    m_changed.notify_all();
}

void SpeechRecognitionRequest::endAudio()
{
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

void SpeechRecognitionRequest::interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    m_changed.notify_all();
}

SpeechRecognitionRequest::Audio SpeechRecognitionRequest::takeAudio(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, wait, [this] { return !m_queue.empty() || m_ended || m_interrupted; });
    // An interrupt wakes only one wait; it is cleared here so the next takeAudio waits normally.
    // On a timeout the result is empty with ended false.
    m_interrupted = false;
    Audio audio;
    audio.buffers.swap(m_queue);
    audio.ended = m_ended;
    return audio;
}

} // namespace pw
