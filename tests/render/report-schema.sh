#!/usr/bin/env bash
# The report of real runs against its published JSON Schema: an album with the glue and a
# broken file among good ones, and a one-file render of silence (whose loudness is null).
# usage: report-schema.sh VESK_RENDER PYTHON3 SCHEMA WORK_DIR
set -euo pipefail
render=$1 python=$2 schema=$3 work=$4
rm -rf "$work"
mkdir -p "$work/album"
cd "$work"
"$render" --demo album/one.wav > /dev/null
"$render" --demo album/two.wav --quiet > /dev/null
echo "not audio" > album/broken.wav
status=0
"$render" --quiet --glue --set drive=clean --out-dir rendered --json album.json album/*.wav > album.txt 2>&1 || status=$?
[ "$status" = 1 ] || { echo "a broken file among good ones should exit 1, not $status"; cat album.txt; exit 1; }
"$python" - "$schema" album.json <<'PY'
import json, sys
import jsonschema
schema = json.load(open(sys.argv[1]))
jsonschema.Draft202012Validator.check_schema(schema)
for report in sys.argv[2:]:
    jsonschema.Draft202012Validator(schema).validate(json.load(open(report)))
    print(report, "matches the schema")
PY
"$python" -c 'import wave, sys; w = wave.open(sys.argv[1], "wb"); w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100); w.writeframes(bytes(44100 * 4)); w.close()' silence.wav
"$render" silence.wav silence-out.wav --json - 2> /dev/null > silence.json
"$python" - "$schema" silence.json <<'PY'
import json, sys
import jsonschema
report = json.load(open(sys.argv[2]))
jsonschema.Draft202012Validator(json.load(open(sys.argv[1]))).validate(report)
assert report["files"][0]["before"]["integrated_lufs"] is None, report
print(sys.argv[2], "matches the schema")
PY
