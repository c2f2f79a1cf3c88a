#!/usr/bin/env bash
# Checks the floors of the source tree: platform -> model -> widgets -> view
# -> shell. A file may include its own floor and those below it, never one
# above; and no two headers in different top folders share a file name, so
# that a name alone says where a header lives. Prints every breach; exit 1
# when there is one.
set -u
cd "${1:-$(dirname "$0")/..}"

floors=(platform model widgets view shell)
declare -A level
for i in "${!floors[@]}"; do level[${floors[$i]}]=$i; done

status=0
for top in "${floors[@]}"; do
  [ -d "$top" ] || continue
  while IFS= read -r hit; do
    target=${hit#*#include \"}
    target=${target%%/*}
    if [ -n "${level[$target]+x}" ] && [ "${level[$target]}" -gt "${level[$top]}" ]; then
      echo "upward include: $hit"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include "[a-z_]+/' "$top" --include='*.h' --include='*.cpp')
done

dupes=$(find platform model widgets view shell res tests bench fuzz -name '*.h' 2>/dev/null |
  awk -F/ '{print $NF, $1}' | sort -u | awk '{n[$1]++; where[$1] = where[$1] " " $2}
    END {for (k in n) if (n[k] > 1) print "header name in several top folders: " k ":" where[k]}')
if [ -n "$dupes" ]; then
  echo "$dupes"
  status=1
fi
exit $status
