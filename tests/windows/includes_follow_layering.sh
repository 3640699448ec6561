#!/bin/bash
# The includes of the shell and of the window groups follow the layering of windows/CMakeLists.txt:
# fleet and login include editor and auxiliary; editor and auxiliary no other group; the shell
# no window and nothing of the start-up; no window anything of the start-up. (The link checks
# there catch calls that run back up; this catches an include whose use links without a call,
# such as a member read through a pointer.)
# Usage: includes_follow_layering.sh PROJECT_SOURCE_DIR
set -u
root=$1
declare -A may=([shell]="" [auxiliary]="" [editor]="" [login]="editor auxiliary" [fleet]="editor auxiliary")
status=0

# Every include of a window group's header in DIR, as "file:line:text".
window_includes() { grep -rn '#include "windows/' "$root/$1" --include='*.cpp' --include='*.h'; }

check_group() {
  local dir=$1 group=$2 file line text target
  while IFS=: read -r file line text; do
    target=$(sed -E 's|.*"windows/([A-Za-z_]+)/.*|\1|' <<<"$text")
    [[ $target == "$group" || " ${may[$group]} " == *" $target "* ]] && continue
    echo "${file#"$root/"}:$line: the $group layer includes the $target group: $text"
    status=1
  done < <(window_includes "$dir")
}

check_group shell shell
for group in auxiliary editor login fleet; do check_group "windows/$group" "$group"; done
if grep -rn '#include "app/' "$root/shell" "$root/windows" --include='*.cpp' --include='*.h'; then
  echo "the shell or a window includes the start-up (app/)"
  status=1
fi
exit $status
