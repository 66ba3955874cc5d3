// A JACK client that plays a tone into another client's inputs and measures what comes
// back from its outputs: proof that audio really flows through a program in the graph.
//
//   vesk_jack_tone SEND_PORT,... RETURN_PORT,... [seconds]
//
// Plays a 1 kHz sine at -12 dBFS into every SEND_PORT, listens to every RETURN_PORT, lets
// the first second settle (latency, the compressor's attack) and prints, for each return,
// the RMS level of the following seconds in dBFS, one line each: "RETURN_PORT -14.3".
// Fails when a port is missing or the server stops. The server is JACK's default one
// (JACK_DEFAULT_SERVER picks a named server).
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double kToneHz = 1000.0;
constexpr double kToneDbfs = -12.0;
constexpr double kSettleSeconds = 1.0;
constexpr double kPi = 3.14159265358979323846;

struct Probe
{
    jack_port_t* out = nullptr;
    std::vector<jack_port_t*> returns;
    std::vector<const float*> returnBuffers;
    double phase = 0.0, phaseStep = 0.0, amplitude = 0.0;
    jack_nframes_t settleFrames = 0, measureFrames = 0, seen = 0;
    // Written by the process callback only; read after `done`.
    std::vector<double> sumOfSquares;
    jack_nframes_t measured = 0;
    std::atomic<bool> done { false }, serverGone { false };
};

int process (jack_nframes_t frames, void* arg)
{
    auto& p = *static_cast<Probe*> (arg);
    auto* tone = static_cast<float*> (jack_port_get_buffer (p.out, frames));
    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        tone[i] = static_cast<float> (p.amplitude * std::sin (p.phase));
        p.phase = std::fmod (p.phase + p.phaseStep, 2.0 * kPi);
    }
    if (p.done.load())
        return 0;
    for (size_t r = 0; r < p.returns.size(); ++r)
        p.returnBuffers[r] = static_cast<const float*> (jack_port_get_buffer (p.returns[r], frames));
    for (jack_nframes_t i = 0; i < frames; ++i, ++p.seen)
    {
        if (p.seen < p.settleFrames)
            continue;
        for (size_t r = 0; r < p.returns.size(); ++r)
            p.sumOfSquares[r] += static_cast<double> (p.returnBuffers[r][i]) * p.returnBuffers[r][i];
        if (++p.measured == p.measureFrames)
        {
            p.done.store (true);
            break;
        }
    }
    return 0;
}

void shutdown (void* arg) { static_cast<Probe*> (arg)->serverGone.store (true); }

std::vector<std::string> split (const std::string& list)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= list.size())
    {
        const auto comma = list.find (',', start);
        const auto end = comma == std::string::npos ? list.size() : comma;
        if (end > start)
            names.push_back (list.substr (start, end - start));
        start = end + 1;
    }
    return names;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s SEND_PORT,... RETURN_PORT,... [seconds]\n", argv[0]);
        return 2;
    }
    const auto sends = split (argv[1]);
    const auto returnNames = split (argv[2]);
    const double seconds = argc > 3 ? std::atof (argv[3]) : 1.0;

    jack_status_t status {};
    jack_client_t* client = jack_client_open ("vesk-tone", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server (status 0x%x)\n", static_cast<unsigned> (status));
        return 1;
    }

    Probe probe;
    const double rate = jack_get_sample_rate (client);
    probe.phaseStep = 2.0 * kPi * kToneHz / rate;
    probe.amplitude = std::pow (10.0, kToneDbfs / 20.0) * std::sqrt (2.0);   // RMS at kToneDbfs
    probe.settleFrames = static_cast<jack_nframes_t> (kSettleSeconds * rate);
    probe.measureFrames = static_cast<jack_nframes_t> (seconds * rate);
    probe.out = jack_port_register (client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    for (size_t r = 0; r < returnNames.size(); ++r)
        probe.returns.push_back (jack_port_register (client, ("return_" + std::to_string (r + 1)).c_str(),
                                                     JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    probe.sumOfSquares.assign (returnNames.size(), 0.0);
    probe.returnBuffers.assign (returnNames.size(), nullptr);
    jack_set_process_callback (client, process, &probe);
    jack_on_shutdown (client, shutdown, &probe);
    if (jack_activate (client) != 0)
    {
        std::fprintf (stderr, "cannot activate the client\n");
        return 1;
    }

    int failures = 0;
    for (const auto& send : sends)
        if (jack_connect (client, jack_port_name (probe.out), send.c_str()) != 0)
        {
            std::fprintf (stderr, "cannot connect the tone to %s\n", send.c_str());
            ++failures;
        }
    for (size_t r = 0; r < returnNames.size(); ++r)
        if (jack_connect (client, returnNames[r].c_str(), jack_port_name (probe.returns[r])) != 0)
        {
            std::fprintf (stderr, "cannot connect %s to the probe\n", returnNames[r].c_str());
            ++failures;
        }

    // The dummy driver runs in real time: settle plus measure, and a generous margin.
    const auto limit = std::chrono::steady_clock::now()
                     + std::chrono::duration<double> (kSettleSeconds + seconds + 20.0);
    while (failures == 0 && ! probe.done.load() && ! probe.serverGone.load()
           && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    if (failures == 0 && ! probe.done.load())
    {
        std::fprintf (stderr, probe.serverGone.load() ? "the JACK server stopped\n" : "no audio came back in time\n");
        ++failures;
    }
    if (failures == 0)
        for (size_t r = 0; r < returnNames.size(); ++r)
        {
            const double rms = std::sqrt (probe.sumOfSquares[r] / probe.measureFrames);
            std::printf ("%s %.2f\n", returnNames[r].c_str(), rms > 0.0 ? 20.0 * std::log10 (rms) : -999.0);
        }
    jack_client_close (client);
    return failures == 0 ? 0 : 1;
}
