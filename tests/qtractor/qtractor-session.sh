#!/usr/bin/env bash
# Vesk in a Qtractor session, with no person at it, as CLAP or as VST3 (Qtractor 1.x hosts
# VST3): a session file as Qtractor writes one (an audio track monitoring the Master bus's input,
# Vesk on it with six parameters set, RATIO 4:1, TIMING 3 and SC HPF 90 Hz among them), Qtractor
# on a dummy JACK server of its own and the display it is given (run under with-display.sh), and
# a JACK client playing a signal into the Master bus and recording what comes out. What Qtractor
# played must be vesk-render's file of the same signal and settings (within 1e-6), some whole
# cycles and the plug-in's latency later.
#   qtractor-session.sh QTRACTOR CLAP|VST3 VESK.clap VESK.vst3 VST3-STATE VESK-RENDER JACK-PROBE CLAP-STATE SEQUENCER-STAND-IN WORK_DIR
# (the CLAP module makes the plug-in's state for both formats; the VST3 bundle and VST3-STATE
# are needed for VST3 only, "-" otherwise.)
# Qtractor's engine needs the ALSA sequencer, which machines without sound hardware lack: a
# stand-in library answers its calls as an open sequencer with no peers and no events.
set -euo pipefail
qtractor=$1 format=$2 clap=$3 vst3=$4 vst3_state=$5 render=$6 probe=$7 clap_state=$8 standin=$9 work=${10}
here=$(cd "$(dirname "$0")" && pwd)
latency=47

# JACK 2 names a client's socket after the client and the user, not the server: one JACK check
# at a time on the machine (the Standalone's and the LV2 window's take the same lock), the lock
# beside the sockets, in /dev/shm, which a chroot sharing the machine's /dev shares too.
exec 9> /dev/shm/vesk-jack-check-$(id -u).lock
flock 9

rm -rf "$work"
mkdir -p "$work/home" "$work/session"
export HOME="$work/home" JACK_DEFAULT_SERVER="vesk-qtractor-$$" QT_QPA_PLATFORM=xcb
jackd_pid= qtractor_pid=
# The server is stopped first, while Qtractor still answers it (a synchronous server would wait
# out its timeout for a client that is gone); Qtractor asks before it quits: it is stopped outright.
cleanup() {
    [ -z "$jackd_pid" ] || { kill "$jackd_pid" 2> /dev/null; wait "$jackd_pid" 2> /dev/null; } || true
    [ -z "$qtractor_pid" ] || { kill -KILL "$qtractor_pid" 2> /dev/null; wait "$qtractor_pid" 2> /dev/null; } || true
}
trap cleanup EXIT

# Synchronous (-S): each cycle ends only when every client has run it, however slow a loaded
# machine makes them, as an offline render would. The default (asynchronous) server starts the next
# cycle on time and a client still busy with the last one reads or writes a block out of step:
# on a loaded machine the recording could hold a block of the wrong cycle.
jackd --no-realtime -S -t 10000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
jack_wait -w -t 20 -s "$JACK_DEFAULT_SERVER" > /dev/null || { echo "FAIL: the dummy JACK server did not start"; exit 1; }

# The same settings for both: vesk-render's by name, the session's in the plug-in's state and,
# for CLAP, as CLAP's plain values by parameter ID in the parameter values too. (Qtractor 0.9.31
# and 1.5.4 drop a CLAP plug-in's values: they queue them at activation, then clear the queue for
# the flush that activation asks for. The state brings them. A VST3's state is the component's,
# as Qtractor saves it.)
python3 "$here/signals.py" make "$work/in.wav" "$work/in.f32"
"$render" --quiet --set compress=7 --set ratio=4:1 --set timing=3 --set schpf="90 Hz" --set mix="80 %" --set cal=−22 \
    "$work/in.wav" "$work/rendered.wav" > /dev/null
settings=(1=7 6=2 3=2 12=3 13=80 16=-22)
"$clap_state" "$clap" "$work/vesk.state" "${settings[@]}"
case $format in
    CLAP)
        python3 "$here/session.py" "$work/session/vesk.qtr" CLAP "$clap" audio.corvale.vesk "$work/vesk.state" "${settings[@]}" ;;
    VST3)
        # The module inside the bundle, as Qtractor's scanner names it.
        module=$(ls "$vst3"/Contents/*-linux/Vesk.so)
        "$vst3_state" "$vst3" "$work/vesk.state" "$work/vesk.vst3state"
        python3 "$here/session.py" "$work/session/vesk.qtr" VST3 "$module" Vesk "$work/vesk.vst3state" ;;
    *) echo "qtractor-session.sh: CLAP or VST3, not $format"; exit 2 ;;
esac

LD_PRELOAD="$standin" "$qtractor" "$work/session/vesk.qtr" > "$work/qtractor.log" 2>&1 &
qtractor_pid=$!
# Qtractor names its window after the session once the session is open, its plug-ins with it.
# The tree is read whole before it is searched: grep -q leaving early would end xwininfo with
# SIGPIPE, which pipefail counts as a failure (and xwininfo itself fails when a window closes
# while it walks the tree: that counts as not seen yet).
opened=no
for i in $(seq 1 600); do
    tree=$(xwininfo -root -tree 2> /dev/null || true)
    if grep -q "vesk.qtr" <<< "$tree"; then opened=yes; break; fi
    kill -0 "$qtractor_pid" 2> /dev/null || { echo "FAIL: Qtractor ended (see $work/qtractor.log)"; exit 1; }
    sleep 0.1
done
[ $opened = yes ] || { echo "FAIL: Qtractor did not open the session in a minute"; exit 1; }

"$probe" "$work/in.f32" "$work/recorded.f32" 4 Qtractor:Master/in_1 Qtractor:Master/in_2 Qtractor:Master/out_1 Qtractor:Master/out_2
python3 "$here/signals.py" compare "$work/rendered.wav" "$work/recorded.f32" "$latency"
