# The opening of every CI step, and of .ci/run. Each script begins, after
# its opening comment, with the one line
#
#   . "$(dirname "$0")/prelude.sh" || exit
#
# Then the script stops at the first command that fails (a failure inside
# a pipeline, and the use of an unset variable, too), works from the top
# of the repository whatever folder it was started from, and has need,
# need_test_build and install_needed (.ci/install.sh) to install what it
# lacks. A script's own settings, such as a variable from the
# environment, come after this line.
#
# Sourced from the "|| exit" above, which keeps bash's -e from acting
# here: each command below stops the sourcing itself when it fails.
set -euo pipefail
cd "$(dirname "$0")/.." || return
. .ci/install.sh || return
