#!/bin/bash
# Builds the browser edition and prints its figures: start-up and first load
# in Debian's headless Chromium and Firefox ESR (bench/web/startup.mjs), a
# game master's evening there (bench/web/evening.mjs: the first press, the
# layout's shifts at start-up, a run of 10,000 sheets), then Lighthouse's
# scores, three runs on mobile and one on desktop, and axe-core's violations
# at 390 x 844 and 1280 x 800 with a check report on show, in Chromium (which
# Lighthouse needs).
#   scripts/bench-web.sh [RUNS]
# Lighthouse 12.2.3 (the last for Node 20) and axe-core are installed at
# pinned versions into build-web/bench-tools/ on the first run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/web.sh" --build-only >/dev/null
cd "$root/tests/web"
if [[ ! -f node_modules/.installed || package-lock.json -nt node_modules/.installed ]]; then
    npm ci --no-audit --no-fund --loglevel=error
    touch node_modules/.installed
fi
node "$root/bench/web/startup.mjs" "$root/build-web/site" "${1:-21}"
node "$root/bench/web/evening.mjs" "$root/build-web/site" 7 10000

tools=$root/build-web/bench-tools
if [[ ! -f $tools/.installed ]]; then
    mkdir -p "$tools"
    npm i -E --prefix "$tools" --no-audit --no-fund --loglevel=error lighthouse@12.2.3 axe-core@4.10.2
    touch "$tools/.installed"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillovar-audit.XXXXXX")
server=
cleanup() {
    if [[ -n $server ]]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
node "$root/web/serve.mjs" "$root/build-web/site" 0 >"$scratch/address" &
server=$!
for _ in $(seq 1 100); do
    [[ -s $scratch/address ]] && break
    sleep 0.1
done
address=$(head -n1 "$scratch/address")
[[ $address == http://* ]] || { echo "bench-web.sh: the server did not start" >&2; exit 1; }

echo "Lighthouse 12.2.3 (performance, accessibility, best practices, SEO):"
for form in mobile mobile mobile desktop; do
    preset=()
    [[ $form == desktop ]] && preset=(--preset=desktop)
    if CHROME_PATH=/usr/bin/chromium "$tools/node_modules/.bin/lighthouse" "$address?seed=42" "${preset[@]}" \
           --chrome-flags="--headless=new --no-sandbox --disable-gpu" --output=json \
           --output-path="$scratch/$form.json" --quiet >"$scratch/$form.log" 2>&1; then
        node -e '
          const report = require(process.argv[1]);
          const scores = ["performance", "accessibility", "best-practices", "seo"]
            .map(name => Math.round(report.categories[name].score * 100));
          const failing = Object.values(report.audits)
            .filter(audit => audit.score !== null && audit.score < 1 && audit.scoreDisplayMode !== "informative"
                             && audit.scoreDisplayMode !== "notApplicable" && audit.scoreDisplayMode !== "manual")
            .map(audit => audit.id);
          console.log(`  ${process.argv[2]}: ${scores.join(" / ")}` + (failing.length ? `  (below 1: ${failing.join(", ")})` : ""));
        ' "$scratch/$form.json" "$form"
    else
        echo "  $form: Lighthouse did not run here:"
        tail -n 5 "$scratch/$form.log" | sed 's/^/    /'
    fi
done

echo "axe-core $(node -p "require('$tools/node_modules/axe-core/package.json').version") violations:"
NODE_PATH=$root/tests/web/node_modules AXE=$tools/node_modules/axe-core/axe.min.js ADDRESS=$address \
    OWN=$root/tests/web/fixtures/own.txt node --input-type=module -e '
  import { readFileSync } from "node:fs";
  import { createRequire } from "node:module";
  const puppeteer = createRequire(process.env.NODE_PATH + "/")("puppeteer-core");
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
                                           args: ["--no-sandbox", "--disable-gpu"] });
  try {
    for (const [width, height] of [[390, 844], [1280, 800]]) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width, height, isMobile: width < 600, hasTouch: width < 600 });
      // axe goes in through the DevTools protocol, past the page'"'"'s own policy.
      await page.setBypassCSP(true);
      await page.goto(process.env.ADDRESS + "?seed=42");
      await page.waitForFunction(() => performance.getEntriesByName("quillovar-first-surge").length === 1);
      await (await page.$("#own-list-file")).uploadFile(process.env.OWN); // a check report on show
      await page.waitForFunction(() => document.getElementById("report").textContent !== "");
      await page.evaluate(readFileSync(process.env.AXE, "utf8"));
      const result = await page.evaluate(() => axe.run());
      const found = result.violations.map(v => `${v.id} (${v.nodes.length})`);
      console.log(`  ${width} x ${height}: ${result.violations.length}` + (found.length ? ` (${found.join(", ")})` : ""));
      await context.close();
    }
  } finally {
    await browser.close();
  }
'
