// Stand-in for the ALSA sequencer where the machine has none: an open client with no peers and no events.
#include <alsa/asoundlib.h>
#include <errno.h>
#include <unistd.h>
// The handle's address is all callers get: no function here reads through it, so one static int
// serves each open. The -1 marks a pipe not yet made.
static int fakeHandle, fds[2] = { -1, -1 };
// The first open makes the pipe and later ones reuse it, since close leaves both ends open. If
// pipe fails, *h stays unset and the caller gets a negative errno, ALSA's own error convention.
int snd_seq_open (snd_seq_t** h, const char* n, int s, int m) { (void) n; (void) s; (void) m; if (fds[0] < 0 && pipe (fds) != 0) return -errno; *h = (snd_seq_t*) &fakeHandle; return 0; }
int snd_seq_close (snd_seq_t* h) { (void) h; return 0; }
int snd_seq_client_id (snd_seq_t* h) { (void) h; return 128; }
int snd_seq_set_client_name (snd_seq_t* h, const char* n) { (void) h; (void) n; return 0; }
// Ports number 0, 1, 2 and so on from one counter shared by all handles; deleting a port does not
// give its number back.
int snd_seq_create_simple_port (snd_seq_t* h, const char* n, unsigned int c, unsigned int t) { (void) h; (void) n; (void) c; (void) t; static int next; return next++; }
int snd_seq_delete_simple_port (snd_seq_t* h, int p) { (void) h; (void) p; return 0; }
int snd_seq_alloc_queue (snd_seq_t* h) { (void) h; return 0; }
int snd_seq_free_queue (snd_seq_t* h, int q) { (void) h; (void) q; return 0; }
// Reports success without writing to t, so the caller's struct keeps what it held before the call.
int snd_seq_get_queue_tempo (snd_seq_t* h, int q, snd_seq_queue_tempo_t* t) { (void) h; (void) q; (void) t; return 0; }
int snd_seq_set_queue_tempo (snd_seq_t* h, int q, snd_seq_queue_tempo_t* t) { (void) h; (void) q; (void) t; return 0; }
int snd_seq_set_queue_timer (snd_seq_t* h, int q, snd_seq_queue_timer_t* t) { (void) h; (void) q; (void) t; return 0; }
int snd_seq_get_queue_status (snd_seq_t* h, int q, snd_seq_queue_status_t* s) { (void) h; (void) q; (void) s; return 0; }
int snd_seq_control_queue (snd_seq_t* h, int q, int t, int v, snd_seq_event_t* e) { (void) h; (void) q; (void) t; (void) v; (void) e; return 0; }
// Must agree with snd_seq_poll_descriptors, which fills one entry at most.
int snd_seq_poll_descriptors_count (snd_seq_t* h, short e) { (void) h; (void) e; return 1; }
// Hands out the pipe's read end. Nothing is written to the pipe and its write end stays open, so a
// poll for input sees neither data nor a hang-up and sleeps until its timeout.
int snd_seq_poll_descriptors (snd_seq_t* h, struct pollfd* p, unsigned int n, short e) { (void) h; if (n < 1) return 0; p->fd = fds[0]; p->events = e; p->revents = 0; return 1; }
// -EAGAIN is what a non-blocking ALSA read returns when no event waits; *e is cleared so no stale
// pointer is left.
int snd_seq_event_input (snd_seq_t* h, snd_seq_event_t** e) { (void) h; *e = NULL; return -EAGAIN; }
int snd_seq_event_input_pending (snd_seq_t* h, int f) { (void) h; (void) f; return 0; }
// -ENOENT on the first step ends a caller's walk over clients before it sees one.
int snd_seq_query_next_client (snd_seq_t* h, snd_seq_client_info_t* i) { (void) h; (void) i; return -ENOENT; }
int snd_seq_query_next_port (snd_seq_t* h, snd_seq_port_info_t* i) { (void) h; (void) i; return -ENOENT; }
int snd_seq_get_any_client_info (snd_seq_t* h, int c, snd_seq_client_info_t* i) { (void) h; (void) c; (void) i; return -ENOENT; }
int snd_seq_get_any_port_info (snd_seq_t* h, int c, int p, snd_seq_port_info_t* i) { (void) h; (void) c; (void) p; (void) i; return -ENOENT; }
int snd_seq_get_port_info (snd_seq_t* h, int p, snd_seq_port_info_t* i) { (void) h; (void) p; (void) i; return 0; }
int snd_seq_set_port_info (snd_seq_t* h, int p, snd_seq_port_info_t* i) { (void) h; (void) p; (void) i; return 0; }
int snd_seq_drain_output (snd_seq_t* h) { (void) h; return 0; }
int snd_seq_drop_input (snd_seq_t* h) { (void) h; return 0; }
int snd_seq_drop_output (snd_seq_t* h) { (void) h; return 0; }
// The event is dropped, and 0 says nothing is left to drain.
int snd_seq_event_output (snd_seq_t* h, snd_seq_event_t* e) { (void) h; (void) e; return 0; }
int snd_seq_event_output_direct (snd_seq_t* h, snd_seq_event_t* e) { (void) h; (void) e; return 0; }
int snd_seq_subscribe_port (snd_seq_t* h, snd_seq_port_subscribe_t* s) { (void) h; (void) s; return 0; }
int snd_seq_unsubscribe_port (snd_seq_t* h, snd_seq_port_subscribe_t* s) { (void) h; (void) s; return 0; }
int snd_seq_query_port_subscribers (snd_seq_t* h, snd_seq_query_subscribe_t* s) { (void) h; (void) s; return -ENOENT; }
int snd_seq_remove_events (snd_seq_t* h, snd_seq_remove_events_t* r) { (void) h; (void) r; return 0; }
