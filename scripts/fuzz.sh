#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (in build/fuzz) and runs them, as many at a
# time as there are cores, each for VORN_FUZZ_SECONDS (20) from a seed corpus made afresh from
# the test fixtures (and from fuzz/corpus/ where a target has one). Any crash, sanitizer report,
# leak, timeout or oversized allocation fails, with the target's log shown.
# Usage: [VORN_FUZZ_SECONDS=N] scripts/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${VORN_FUZZ_SECONDS:-20}
build=build/fuzz
data=tests/data

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
      -DCMAKE_CXX_COMPILER=clang++ -DVORN_FUZZ=ON -DVORN_TESTS=OFF -DVORN_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
      >/dev/null
targets=()
for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
cmake --build "$build" --target "${targets[@]}"

# Seeds: the fixtures, behind the selector byte where a target takes one.
seeds=$build/seeds
rm -rf "$seeds" "$build/runs"
mkdir -p "$build/runs"
for t in "${targets[@]}"; do mkdir -p "$seeds/$t"; done
(printf '\0'; cat "$data"/import/*.hpgl) >"$seeds/hpgl_fuzz/plain"
(printf '\4'; cat "$data"/import/*.hpgl) >"$seeds/hpgl_fuzz/mode1_text1"
(printf '\0'; cat "$data"/import/*.dxf) >"$seeds/dxf_fuzz/plain"
(printf '\3'; cat "$data"/import/*.dxf) >"$seeds/dxf_fuzz/cleanups_off"
(printf '\011'; cat "$data"/import/*.hpgl) >"$seeds/hpgl_fuzz/cleanups_off"
(printf '\0'; cat "$data"/import/*.hpgl) >"$seeds/hpgl_old_fuzz/plain"
(printf '\0'; cat "$data"/import/ezdxf_chains.dxf) >"$seeds/dxf_old_fuzz/chains"
(printf '\0'; cat "$data"/import/ezdxf_sample.dxf) >"$seeds/dxf_old_fuzz/sample"
(printf '\0'; cat "$data"/import/ezdxf_fit_splines.dxf) >"$seeds/dxf_old_fuzz/fit_splines"
(printf '\0'; cat "$data"/import/ezdxf_block_colors.dxf) >"$seeds/dxf_old_fuzz/block_colors"
(printf '\0'; cat "$data"/import/*.nc) >"$seeds/nc_fuzz/nc"
(printf '\1'; cat "$data"/import/*.gbr) >"$seeds/nc_fuzz/gbr"
(printf '\016'; cat "$data"/import/*.ger) >"$seeds/nc_fuzz/ger_marks"
(printf '\003'; cat "$data"/import/*.cut) >"$seeds/nc_fuzz/cut"
(printf '\0'; cat "$data"/import/*.json) >"$seeds/json_fuzz/pattern"
(printf '\1'; cat "$data"/import/*.json) >"$seeds/json_fuzz/pattern_names"
(printf '\0'; cat "$data"/import/*.xml) >"$seeds/xml_fuzz/cutlist"
(printf '\1'; cat "$data"/import/*.xml) >"$seeds/xml_fuzz/cutlist_arcs"
printf '\1 2 0.5 1 0.5 3 A1\n1,0,1.2,0,2.8,"B"\r\n\n1 . 5 1 0 1 q' >"$seeds/text_table_fuzz/rows"
cp "$data"/import/*.svg "$seeds/svg_fuzz/"
(printf '\0'; printf '100 200 m\n300 200 L\n10 20 30 40 50 60 c\n-5 6 7 8 v\n1 2 3 4 y\n5 6 l\n') >"$seeds/ai_fuzz/lines"
(printf '\1'; printf '100 200 m\r300 200 L\r10 20 30 40 50 60 C\r') >"$seeds/ai_fuzz/cr"
(printf '\0'; cat "$data"/import/postscript/plotutils_graph.ai) >"$seeds/ai_fuzz/text_blocks"
(printf '\0'; cat "$data"/import/ezdxf_sample_v4.pce) >"$seeds/pce_fuzz/v4"
(printf '\245'; cat "$data"/import/ezdxf_texts_v4.pce) >"$seeds/pce_fuzz/texts_appended"
(printf '\0'; cat "$data"/import/handwritten.zzf) >"$seeds/zzf_fuzz/plain"
(printf '\0'; cat "$data/settings/xparam_default.dat") >"$seeds/settings_fuzz/xparam"
# The hostile cases in small: points out of proportion, a long text value, huge counts, deep
# nesting and long paths of curves (tests/data/import/make_hostile_files.py).
hostile=$build/hostile
rm -rf "$hostile"
python3 "$data"/import/make_hostile_files.py "$hostile" --seeds >/dev/null
for f in glyph_uses clip_uses svg_deep svg_curves svg_filters svg_texts; do cp "$hostile/$f.svg" "$seeds/svg_fuzz/hostile_$f"; done
for f in circles hpgl_arcs; do
    (printf '\0'; cat "$hostile/$f.plt") >"$seeds/hpgl_fuzz/hostile_$f"
    (printf '\0'; cat "$hostile/$f.plt") >"$seeds/hpgl_old_fuzz/hostile_$f"
done
for f in long_text lwpolyline_count mtext; do
    (printf '\0'; cat "$hostile/$f.dxf") >"$seeds/dxf_fuzz/hostile_$f"
    (printf '\0'; cat "$hostile/$f.dxf") >"$seeds/dxf_old_fuzz/hostile_$f"
done
(printf '\0'; cat "$hostile/zzf_count.zzf") >"$seeds/zzf_fuzz/hostile_count"
(printf '\0'; cat "$hostile/json_deep.json") >"$seeds/json_fuzz/hostile_deep"
(printf '\0'; cat "$hostile/ai_path.ai") >"$seeds/ai_fuzz/hostile_path"
(printf '\1'; perl -e 'print pack("l<l<", 1001, 0)'; cat "$data/settings/xparam_default.dat") \
    >"$seeds/settings_fuzz/xparam2"
cp "$data/flows/golden_v101.opl" "$seeds/flow_fuzz/"
cp "$data/app/lang_seeded.ini" "$seeds/ini_fuzz/"
cp "$data/machine/pagepos_golden.dat" "$seeds/pagepos_fuzz/"
# A version-2 job-group file: a pen-up move, a cut and a second pass.
perl -e 'print pack("l<l<", 2, 3);
         print pack("l<l<l<d<d<d<d<", @$_) for [0, 0, 1, 0, 0, 0, 0], [0, 1, 1, 0, 0, 10, 0],
                                                [0, 3, 2, 10, 0, 10, 5];' >"$seeds/arr_fuzz/three_records"
# The after-open chain and the send: each fixture behind the byte of its reader (bit 3 set:
# on several threads too), and the grown HPGL and DXF corpora with that byte in place of the
# selector byte of their own targets.
ao=$seeds/after_open_fuzz
for f in "$data"/import/*.hpgl samples/demo.plt; do (printf '\010'; cat "$f") >"$ao/hpgl_$(basename "$f")"; done
for f in "$data"/import/*.dxf samples/demo.dxf; do (printf '\011'; cat "$f") >"$ao/dxf_$(basename "$f")"; done
for f in "$data"/import/*.svg; do (printf '\012'; cat "$f") >"$ao/svg_$(basename "$f")"; done
for f in "$data"/import/*.json; do
    case $f in *.golden.json) ;; *) (printf '\013'; cat "$f") >"$ao/json_$(basename "$f")" ;; esac
done
for f in "$data"/import/*.nc; do (printf '\014'; cat "$f") >"$ao/nc_$(basename "$f")"; done
for f in "$data"/import/*.gbr; do (printf '\015'; cat "$f") >"$ao/gbr_$(basename "$f")"; done
for f in "$data"/import/*.xml; do (printf '\016'; cat "$f") >"$ao/xml_$(basename "$f")"; done
for f in "$data"/import/*.cut; do (printf '\017'; cat "$f") >"$ao/cut_$(basename "$f")"; done
for f in fuzz/corpus/hpgl/*; do (printf '\0'; tail -c +2 "$f") >"$ao/hpgl_corpus_$(basename "$f")"; done
for f in fuzz/corpus/dxf/*; do (printf '\1'; tail -c +2 "$f") >"$ao/dxf_corpus_$(basename "$f")"; done
printf '\0(12,-3)' >"$seeds/reply_fuzz/values"
printf '\1qbk17(5,6)' >"$seeds/reply_fuzz/prefix"
printf '\2greg(121,6221018)' >"$seeds/reply_fuzz/register"
# Fonts: a shapes file, a unifont, a big font (behind the selector that puts each signature in
# front) and a shape text.
perl -e 'print "\0", pack("v*", 0, 0, 2, 0, 9, 65, 6), "Demo\0", pack("C*", 21, 7, 2, 0, 0, 1, 0x14, 12, 2, 0, 127)' \
    >"$seeds/shx_fuzz/shapes"
perl -e 'print "\2", pack("V v", 1, 11), "Demo\0", pack("C*", 21, 7, 2, 0, 0, 0),
         pack("v v", 65, 8), pack("C*", 0, 1, 10, 2, 0xC3, 7, 0, 66)' >"$seeds/shx_fuzz/unifont"
perl -e 'print "\3", pack("v v v v v", 0, 2, 1, 0x81, 0xFE), pack("C C v V", 0, 0, 9, 51),
         pack("C C v V", 0xA1, 0xB0, 6, 60), "Demo\0", pack("C*", 21, 7, 2, 0, 0, 1, 5, 0x34, 6, 2)' \
    >"$seeds/shx_fuzz/bigfont"
printf '\4*0,4,Demo\n21,7,2,0\n*65,8,a\n1,014,(10,2,0C3),9,-2,3\n0,0\n*DEGREE_SIGN,4\n2,11,0,0\n' \
    >"$seeds/shx_fuzz/text"

# As many targets at a time as there are cores, so that no target's input is timed while it
# waits for a core: a slow but sound input must not pass for a hang.
jobs=$(nproc)
pids=()
for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run=$build/runs/$t
    mkdir -p "$run/corpus"
    cp "$seeds/$t"/* "$run/corpus/"
    # A corpus kept in the tree (fuzz/corpus/hpgl for hpgl_fuzz, ...) seeds it as well.
    if [ -d "fuzz/corpus/${t%_fuzz}" ]; then cp "fuzz/corpus/${t%_fuzz}"/* "$run/corpus/"; fi
    # Drawings through the whole chain stay small enough to finish within the time limit. Yet
    # a file of a hundred bytes may draw arcs across tens of thousands of page lines, and the
    # chain cuts them into as many polylines as it allows (some 30,000): about 10 s a run under
    # the sanitizers, and the target runs the chain twice. Its limit allows that, and still
    # catches a hang.
    extra=(-timeout=15)
    if [ "$t" = after_open_fuzz ]; then extra=(-max_len=16384 -timeout=60); fi
    "$build/fuzz/$t" "${extra[@]}" -max_total_time="$secs" -malloc_limit_mb=512 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$run/" "$run/corpus" >"$run/log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    rm -rf "/tmp/vorn-fuzz-${pids[$i]}"  # the target's private folder (fuzz_common.h)
    if [ $status -eq 0 ]; then
        echo "fuzz $t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/runs/$t/log" |
                          grep -o '[0-9]*$') runs, no finding"
    else
        echo "fuzz $t FAILED; input and log in $build/runs/$t/" >&2
        tail -n 40 "$build/runs/$t/log" >&2
        failed=1
    fi
done
exit $failed
