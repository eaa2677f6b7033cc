# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Turns the benchmarks' output (Google Benchmark JSON, `RESULT name value unit` and
`ROUNDS name value...` lines) into one table: each figure with its anchor from the same run,
the median and the worst of the paired per-round ratios, and the goal. Used by bench/run."""

import json
import statistics
import sys
from pathlib import Path


def load_gbench(path):
    """Per benchmark, the cpu and real time in ms of every repetition, by repetition index."""
    runs = {}
    for row in json.loads(Path(path).read_text())["benchmarks"]:
        if row.get("run_type") != "iteration":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[row["time_unit"]]
        runs.setdefault(row["run_name"], {})[row.get("repetition_index", 0)] = (
            row["cpu_time"] * scale, row["real_time"] * scale)
    return runs


def load_results(path):
    results, rounds = {}, {}
    for line in Path(path).read_text().splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[0] == "RESULT":
            results[parts[1]] = float(parts[2])
        elif len(parts) >= 3 and parts[0] == "ROUNDS":
            rounds[parts[1]] = [float(value) for value in parts[2:]]
    return results, rounds


class Table:
    def __init__(self):
        self.rows = []  # (figure, zevo, anchor, median, worst, goal, met)

    def add(self, figure, ours, anchor, median, worst, goal="-", met="info"):
        self.rows.append((figure, ours, anchor, median, worst, goal, met))

    def print(self, out=sys.stdout):
        header = ("figure", "zevo", "anchor", "median", "worst", "goal", "met")
        widths = [max(len(str(row[i])) for row in self.rows + [header]) for i in range(len(header))]
        line = "  ".join("{:<%d}" % w for w in widths)
        print(line.format(*header), file=out)
        print("  ".join("-" * w for w in widths), file=out)
        for row in self.rows:
            print(line.format(*row), file=out)

    def missed(self):
        return [row[0] for row in self.rows if row[6] == "NO"]


def paired(ours, anchor, column):
    """Ratios of each repetition of `ours` to the anchor's repetition of the same index."""
    return [ours[i][column] / anchor[i][column] for i in sorted(ours) if i in anchor]


def main(folder):
    out = Path(folder)
    search = load_gbench(out / "search.json")
    text = load_gbench(out / "text.json")
    cli = load_gbench(out / "cli.json")
    download, download_rounds = load_results(out / "download.txt")
    resume, _ = load_results(out / "resume.txt")
    tags, _ = load_results(out / "tags.txt")
    durable, durable_rounds = load_results(out / "durability.txt")
    startup, startup_rounds = load_results(out / "startup.txt")
    gap, gap_rounds = load_results(out / "gui_gap.txt")
    preview, preview_rounds = load_results(out / "preview_start.txt")
    first, first_rounds = load_results(out / "first_preview.txt")
    jobs, jobs_rounds = load_results(out / "jobs.txt")
    table = Table()

    def timed(figure, ours, anchor, limit, runs):
        """cpu time: median of each side, median and worst of the paired ratios; the goal
        holds for the median. The wall time follows for information."""
        for column, label in ((0, figure), (1, "  (wall time)")):
            ratios = paired(runs[ours], runs[anchor], column)
            ours_ms = statistics.median(value[column] for value in runs[ours].values())
            anchor_ms = statistics.median(value[column] for value in runs[anchor].values())
            median = statistics.median(ratios)
            goal = f"<= {limit}x" if limit and column == 0 else "-"
            met = ("yes" if median <= limit else "NO") if limit and column == 0 else "info"
            table.add(label, f"{ours_ms:.2f} ms", f"{anchor_ms:.2f} ms", f"{median:.2f}x",
                      f"{max(ratios):.2f}x", goal, met)

    def linear(figure, ours, anchor, small, large, runs):
        """Ten times the input in at most 12 times the cpu time (20 % slack for noise)."""
        cpu = {name: statistics.median(v[0] for v in rounds.values()) for name, rounds in runs.items()}
        ours_growth = cpu[f"{ours}/{large}"] / cpu[f"{ours}/{small}"]
        anchor_growth = cpu[f"{anchor}/{large}"] / cpu[f"{anchor}/{small}"]
        table.add(f"{figure} growth {small} -> {large}", f"{ours_growth:.2f}x",
                  f"{anchor_growth:.2f}x", f"{ours_growth / 10:.2f} of linear", "-",
                  "<= 1.2 of linear", "yes" if ours_growth <= 12 else "NO")

    for records in (500, 5000):
        timed(f"search {records} records (cpu)", f"BM_SearchSongs/{records}",
              f"BM_BareSearchAnchor/{records}", 4, search)
    linear("search", "BM_SearchSongs", "BM_BareSearchAnchor", 500, 5000, search)
    timed("100 resolutions (cpu)", "BM_Resolve100", "BM_BareCurl100", 1.3, search)

    for records in (500, 5000):
        timed(f"RegexObject {records} records (cpu)", f"BM_RegexObjectSongs/{records}",
              f"BM_BarePcre2Songs/{records}", None, text)
        timed(f"Utf8ToAnsi {records} records (cpu)", f"BM_Utf8ToAnsi/{records}",
              f"BM_BareIcuUtf8ToGbk/{records}", None, text)

    for rows in (10000, 100000):
        timed(f"row range 1-{rows} (cpu)", f"BM_RowRange/{rows}", f"BM_BareRowListAnchor/{rows}",
              None, cli)
    linear("row range", "BM_RowRange", "BM_BareRowListAnchor", 10000, 100000, cli)

    for size in (50, 200):
        ratios = download_rounds[f"download_{size}_ratio"]
        limit = 0.9 if size == 200 else None
        median = statistics.median(ratios)
        table.add(f"download {size} MB throughput", f"{download[f'download_{size}_mbps']:.0f} MB/s",
                  f"{download[f'download_{size}_curl_mbps']:.0f} MB/s", f"{median:.2f}x",
                  f"{min(ratios):.2f}x", ">= 0.9x" if limit else "-",
                  ("yes" if median >= limit else "NO") if limit else "info")
        peak, curl_peak = download[f"download_{size}_peak_kb"], download[f"download_{size}_curl_peak_kb"]
        table.add(f"download {size} MB peak RSS", f"{peak:.0f} KiB", f"{curl_peak:.0f} KiB",
                  f"{peak / curl_peak:.2f}x", "-")
    # A cut download against the same download uncut on a 20 Mbit/s line; a silence first
    # costs the 15 s it takes to tell a silent line from a slow one.
    whole = resume["resume_whole_s"]
    for cut, goal in (("reset", 5.0), ("silence", None)):
        extra = resume[f"resume_{cut}_extra_pct"]
        table.add(f"download cut at 50% ({cut}): extra time", f"{extra:.1f}%", f"{whole:.1f} s uncut",
                  "-", "-", f"<= {goal:.0f}%" if goal else "15 s stall",
                  ("yes" if extra <= goal else "NO") if goal else "info")
        twice = resume[f"resume_{cut}_twice_pct"]
        table.add(f"download cut at 50% ({cut}): fetched twice", f"{twice:.2f}%", "-", "-", "-",
                  "<= 1%", "yes" if twice <= 1.0 else "NO")
    peak50, peak200 = download["download_50_peak_kb"], download["download_200_peak_kb"]
    # Four times the file may cost at most a few pages of noise, not memory in proportion.
    flat = peak200 <= peak50 * 1.05 + 512
    table.add("download peak RSS 200 vs 50 MB", f"{peak200:.0f} KiB", f"{peak50:.0f} KiB",
              f"{peak200 / peak50:.2f}x", "-", "flat (+5%)", "yes" if flat else "NO")

    share = tags["tags_share_percent"]
    table.add("tagging 10 MB song / its download", f"{tags['tags_10mb_ms']:.1f} ms",
              f"{tags['tags_download_10mb_ms']:.1f} ms (100 Mbit/s)", f"{share / 100:.3f}x", "-",
              "<= 0.05x", "yes" if share <= 5 else "NO")

    for name, label in (("served", "syncs of a song stored as served"),
                        ("tagged", "syncs of a tagged song")):
        shares = durable_rounds[f"sync_{name}_percent"]
        median = statistics.median(shares)
        goal = name == "served"
        table.add(f"{label} / its download", f"{durable[f'sync_{name}_ms']:.2f} ms",
                  f"{durable['sync_download_ms']:.1f} ms (100 Mbit/s)", f"{median / 100:.4f}x",
                  f"{max(shares) / 100:.4f}x", "<= 0.01x" if goal else "-",
                  ("yes" if median <= 1 else "NO") if goal else "info")
    table.add("clean-up of a 100,000-entry folder", f"{durable['clean_again_ms']:.4f} ms",
              f"{durable['clean_pass_ms']:.1f} ms (a pass)", "once per run", "-")

    ratios = startup_rounds["startup_ratio"]
    median = statistics.median(ratios)
    table.add("start-up to window shown", f"{startup['startup_ms']:.1f} ms",
              f"{startup['startup_anchor_ms']:.1f} ms", f"{median:.2f}x", f"{max(ratios):.2f}x",
              "<= 2x", "yes" if median <= 2 else "NO")
    table.add("start-up peak RSS", f"{startup['startup_peak_kb']:.0f} KiB",
              f"{startup['startup_anchor_peak_kb']:.0f} KiB",
              f"{startup['startup_peak_kb'] / startup['startup_anchor_peak_kb']:.2f}x", "-")

    busy, idle = gap_rounds["gui_gap_ms"], gap_rounds["gui_gap_idle_ms"]
    median, worst = statistics.median(busy), max(busy)
    table.add("longest GUI loop gap, busy", f"{median:.1f} ms", f"{statistics.median(idle):.1f} ms (idle)",
              f"{median:.1f} ms", f"{worst:.1f} ms", "median < 10 ms, worst < 50 ms",
              "yes" if median < 10 and worst < 50 else "NO")

    # The window while something waits on the network: the same loop gap, one figure per
    # round, against the idle anchor.
    for key, figure in (("gui_gap_search_ms", "longest GUI loop gap, search on a silent service"),
                        ("gui_gap_picture_ms", "longest GUI loop gap, preview picture trickling")):
        waits = gap_rounds.get(key)
        if waits:
            median, worst = statistics.median(waits), max(waits)
            table.add(figure, f"{median:.1f} ms", f"{statistics.median(idle):.1f} ms (idle)",
                      f"{median:.1f} ms", f"{worst:.1f} ms", "worst < 50 ms",
                      "yes" if worst < 50 else "NO")

    cpu = gap_rounds.get("gui_gap_cpu_ms")
    if cpu:
        # The GUI thread's own work in its longest iteration: what the program does, apart
        # from the time the thread waited for a processor.
        table.add("  of it GUI thread cpu", f"{statistics.median(cpu):.1f} ms", "", f"{statistics.median(cpu):.1f} ms",
                  f"{max(cpu):.1f} ms")

    # From "试听歌曲" to sound for a 4 MB preview: read whole, then played from memory, against
    # the same song streamed by the media framework (-1: that round never sounded).
    for megabits in (2, 10, 100):
        name = f"preview_start_{megabits}mbit_ms"
        if name in preview:
            ours, streamed = preview_rounds[name], preview_rounds[name + "_streamed"]
            failed = sum(1 for value in streamed if value < 0)
            table.add(f"preview start, 4 MB at {megabits} Mbit/s", f"{preview[name]:.0f} ms",
                      f"{preview[name + '_streamed']:.0f} ms (streamed"
                      + (f", {failed} of {len(streamed)} silent)" if failed else ")"),
                      "-", f"{max(ours):.0f} ms")

    # The first preview of a run on a fresh cache folder, the media framework started on a
    # worker, against the same start on the GUI thread.
    if "first_preview_gap_ms" in first:
        gaps = first_rounds["first_preview_gap_ms"]
        table.add("longest GUI loop gap, first preview (fresh cache)",
                  f"{first['first_preview_gap_ms']:.0f} ms",
                  f"{first['first_preview_gap_ms_on_gui']:.0f} ms (framework on the GUI thread)",
                  "-", f"{max(gaps):.0f} ms", "worst < 50 ms", "yes" if max(gaps) < 50 else "NO")
    # The end with 10 downloads and a silent search in flight: from the decision (Yes to
    # the question, or SIGTERM) to the end of the process (-1: a partial file was left).
    for key, figure in (("exit_close_ms", "exit after close, 10 downloads + silent search"),
                        ("exit_sigterm_ms", "exit after SIGTERM, 10 downloads + silent search")):
        if key in jobs:
            rounds = jobs_rounds[key]
            worst = max(rounds)
            ok = worst <= 1000 and min(rounds) >= 0 and jobs.get("exit_live_jobs", 0) == 0
            table.add(figure, f"{jobs[key]:.0f} ms", "-", f"{jobs[key]:.0f} ms", f"{worst:.0f} ms",
                      "<= 1000 ms, all joined", "yes" if ok else "NO")
    # 1,000 searches each replaced by the next while the service answers slowly: the
    # process after 100 of them and after all.
    for what, unit in (("threads", ""), ("fds", ""), ("rss", " KiB")):
        early, last = jobs.get(f"churn_{what}_100"), jobs.get(f"churn_{what}_1000")
        if early is not None and last is not None:
            table.add(f"1,000 replaced searches: {what}", f"{last:.0f}{unit} (after 1,000)",
                      f"{early:.0f}{unit} (after 100)", f"{last / early:.2f}x", "-")
    if "churn_threads_after" in jobs:
        table.add("  threads once the last is cancelled", f"{jobs['churn_threads_after']:.0f}", "-",
                  "-", "-")

    load = (out / "load.txt").read_text().split() if (out / "load.txt").exists() else []
    if len(load) >= 6:
        print(f"load average at start {load[0]} {load[1]} {load[2]}, at end {load[3]} {load[4]} {load[5]}"
              f" ({len(busy)} GUI rounds, {len(ratios)} start-up rounds)")
        print()
    table.print()
    missed = table.missed()
    print()
    print("all goals met" if not missed else "goals missed: " + ", ".join(missed))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
