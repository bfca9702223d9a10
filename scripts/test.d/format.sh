# Every C++ file as .clang-format lays it out: a file that differs fails the run and is named,
# with the command that formats it.
set -euo pipefail
cd "$(dirname "$0")/../.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
differ=()
for f in "${files[@]}"; do
  clang-format-14 --dry-run --Werror "$f" >/dev/null 2>&1 || differ+=("$f")
done
if [ ${#differ[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${differ[@]}"
  echo "format them with: clang-format-14 -i ${differ[*]}"
  exit 1
fi
echo "${#files[@]} files formatted as .clang-format says"
