// A JACK client that plays a signal into a host's inputs and records what comes back from its
// outputs, in the same cycles: the host's processing delay is whole samples, found afterwards.
//   vesk-jack-probe INPUT.f32 OUTPUT.f32 SECONDS OUT_L OUT_R IN_L IN_R
// INPUT is interleaved stereo float; it starts after half a second of silence, and the
// recording holds the whole run (the signal, then silence).
#include <jack/jack.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static jack_port_t *sendPorts[2], *returnPorts[2];
static float *signal, *recording;
static size_t signalFrames, recordFrames, played;
static atomic_int started, finished;

static int cycle (jack_nframes_t frames, void* unused)
{
    (void) unused;
    float* out[2] = { jack_port_get_buffer (sendPorts[0], frames), jack_port_get_buffer (sendPorts[1], frames) };
    const float* in[2] = { jack_port_get_buffer (returnPorts[0], frames), jack_port_get_buffer (returnPorts[1], frames) };
    for (jack_nframes_t i = 0; i < frames; ++i)
    {
        const int running = atomic_load (&started) && played < recordFrames;
        for (int c = 0; c < 2; ++c)
        {
            out[c][i] = running && played < signalFrames ? signal[2 * played + (size_t) c] : 0.0f;
            if (running)
                recording[2 * played + (size_t) c] = in[c][i];
        }
        played += (size_t) running;
    }
    if (played == recordFrames)
        atomic_store (&finished, 1);
    return 0;
}

int main (int argc, char** argv)
{
    if (argc != 8)
    {
        fprintf (stderr, "usage: vesk-jack-probe INPUT.f32 OUTPUT.f32 SECONDS OUT_L OUT_R IN_L IN_R\n");
        return 2;
    }
    FILE* f = fopen (argv[1], "rb");
    if (f == NULL || fseek (f, 0, SEEK_END) != 0)
        return 2;
    signalFrames = (size_t) ftell (f) / (2 * sizeof (float));
    rewind (f);
    signal = malloc (signalFrames * 2 * sizeof (float));
    if (signal == NULL || fread (signal, 2 * sizeof (float), signalFrames, f) != signalFrames)
        return 2;
    fclose (f);

    jack_client_t* client = jack_client_open ("vesk-probe", JackNoStartServer, NULL);
    if (client == NULL)
    {
        fprintf (stderr, "vesk-jack-probe: no JACK server\n");
        return 1;
    }
    recordFrames = (size_t) (atof (argv[3]) * jack_get_sample_rate (client));
    recording = calloc (recordFrames * 2, sizeof (float));
    const char* names[4] = { "send_1", "send_2", "return_1", "return_2" };
    for (int c = 0; c < 2; ++c)
    {
        sendPorts[c] = jack_port_register (client, names[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        returnPorts[c] = jack_port_register (client, names[2 + c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    jack_set_process_callback (client, cycle, NULL);
    if (jack_activate (client) != 0)
        return 1;
    // The host's inputs hear this client alone (the host connects them to the system's capture).
    for (int c = 0; c < 2; ++c)
    {
        const jack_port_t* hostInput = jack_port_by_name (client, argv[4 + c]);
        const char** others = hostInput != NULL ? jack_port_get_all_connections (client, hostInput) : NULL;
        for (const char** o = others; o != NULL && *o != NULL; ++o)
            jack_disconnect (client, *o, argv[4 + c]);
        jack_free (others);
    }
    for (int c = 0; c < 2; ++c)
        if (jack_connect (client, jack_port_name (sendPorts[c]), argv[4 + c]) != 0
            || jack_connect (client, argv[6 + c], jack_port_name (returnPorts[c])) != 0)
        {
            fprintf (stderr, "vesk-jack-probe: cannot connect %s / %s\n", argv[4 + c], argv[6 + c]);
            return 1;
        }
    usleep (500000);
    atomic_store (&started, 1);
    while (! atomic_load (&finished))
        usleep (10000);
    jack_deactivate (client);
    jack_client_close (client);
    f = fopen (argv[2], "wb");
    if (f == NULL || fwrite (recording, 2 * sizeof (float), recordFrames, f) != recordFrames)
        return 1;
    fclose (f);
    return 0;
}
