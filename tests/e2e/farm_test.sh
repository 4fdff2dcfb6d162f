#!/usr/bin/env bash
# The render-farm recipes of the documentation, run as written: the GNU parallel
# command lines over ssh into two hosts and the Slurm job script on a one-machine
# Slurm, each compared with cmp against one whole run. The hosts are sshd in
# network namespaces of this test's own, joined by a bridge in a private /24 that
# exists only inside them; a third host lacks the textures, and with --strict
# its failure must reach the user. Everything the test makes (namespaces, the
# user, daemons, configuration) lives under one temporary folder or is removed
# on exit. Needs root; exits 77 (skipped) otherwise.
#   farm_test.sh CMAKE BUILD_DIR SOURCE_DIR DOC_PAGE
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: not root (the farm test makes network namespaces, a user, sshd and Slurm daemons)"
  exit 77
fi
cmake=$1 build=$(realpath "$2") source=$(realpath "$3") doc=$(realpath "$4")
"$source/tools/install-deps.sh" farm

tag=mfarm$$
net=10.213.57  # the /24 inside the test's namespaces
head_ns=$tag-head
host_names=(alpha beta broken)
declare -A host_ns=([alpha]=$tag-alpha [beta]=$tag-beta [broken]=$tag-broken)
declare -A host_ip=([alpha]=$net.2 [beta]=$net.3 [broken]=$net.4)
user=$tag
work=$(mktemp -d /tmp/modeler-farm.XXXXXX)
chmod 755 "$work"
home=$work/home prefix=$work/prefix
daemons=()
made_privsep_dir=

# Stops what the test started, by PID, and removes what it made.
cleanup() {
  set +e
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${daemons[@]}"; do
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  if id "$user" >/dev/null 2>&1; then
    for pid in $(pgrep -u "$user"); do kill -9 "$pid" 2>/dev/null; done
    sleep 0.2
    userdel "$user"
  fi
  for ns in "$head_ns" "${host_ns[@]}"; do
    [ -e "/run/netns/$ns" ] && ip netns del "$ns"
  done
  [ -n "$made_privsep_dir" ] && rmdir /run/sshd
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
give_up() { echo "FAILED: $*" >&2; exit 1; }

# Polls a command every 0.1 s for up to $1 seconds.
wait_for() {
  local seconds=$1; shift
  for _ in $(seq 1 $((seconds * 10))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

in_ns() { local ns=$1; shift; nsenter --net="/run/netns/$ns" "$@"; }

# Runs a command as the test's user where parallel and sbatch run, with a clean
# environment whose PATH holds the programs.
as_user() {
  in_ns "$head_ns" runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" \
    SHELL=/bin/bash LANG=C.UTF-8 PATH="$prefix/bin:/usr/local/bin:/usr/bin:/bin" \
    ${SLURM_CONF:+SLURM_CONF=$SLURM_CONF} "$@"
}

# --- The recipes, taken from the documentation page --------------------------
# Every indented code block of the "Render farms" section goes to a file of its
# own; the tests below pick the blocks by what they do.
blocks=$work/blocks
mkdir "$blocks"
awk -v out="$blocks/block" '
  /^### / { in_section = ($0 == "### Render farms") }
  !in_section { next }
  /^    / { if (!open) { n++; open = 1 } sub(/^    /, ""); print > (out "-" n); next }
  { open = 0 }' "$doc"
ssh_recipes=() local_recipes=() slurm_script=
for block in "$blocks"/block-*; do
  if grep -q '^#SBATCH' "$block"; then
    slurm_script=$block
  elif grep -q -- '--sshlogin' "$block"; then
    ssh_recipes+=("$block")
  elif grep -q 'modeler-render.*turn-###\.bmp\|turn-###\.bmp' "$block"; then
    local_recipes+=("$block")
  fi
done
[ ${#ssh_recipes[@]} -eq 2 ] || give_up "expected two parallel recipes over ssh in $doc, found ${#ssh_recipes[@]}"
[ ${#local_recipes[@]} -eq 2 ] || give_up "expected two recipes on one machine in $doc, found ${#local_recipes[@]}"
[ -n "$slurm_script" ] || give_up "no Slurm job script in $doc"
grep -q -- '--frames 120 ' "${ssh_recipes[1]}" || give_up "the tar-stream recipe no longer renders 120 frames"

# --- The program, installed into a prefix of its own -------------------------
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
printf '0.2 3.1415927 -20 0 0 0 0\n12 1\n13 1\n' >"$work/pose.pos"  # an action plays
render() { "$prefix/bin/modeler-render" -q --strict "$work/pose.pos" --sweep azimuth=0:357 "$@"; }
mkdir "$work/ref-120" "$work/ref-6"
(cd "$work/ref-120" && render --frames 120 --bmp turn-###.bmp)
(cd "$work/ref-6" && render --frames 6 --bmp turn-###.bmp)

# Whether folder $1 holds exactly the frames of reference $2, byte for byte.
# Files of equal sizes are all equal when their concatenations are: one cmp.
same_frames() {
  local got=$1 ref=$2 names name
  names=$(cd "$ref" && ls turn-*.bmp)
  if [ "$(cd "$got" && ls turn-*.bmp 2>/dev/null)" != "$names" ]; then
    echo "the frames in $got are not those of one run: $(cd "$got" && ls turn-*.bmp 2>/dev/null | wc -l) files"
    return 1
  fi
  if [ "$(cd "$got" && stat -c %s $names)" = "$(cd "$ref" && stat -c %s $names)" ] &&
    cmp -s <(cd "$got" && cat $names) <(cd "$ref" && cat $names); then
    return 0
  fi
  for name in $names; do
    cmp -s "$got/$name" "$ref/$name" || { echo "$name differs from one run's"; return 1; }
  done
}

# A fresh folder for one run, the user's, with the position file in it.
run_folder() {
  mkdir "$work/runs/$1"
  cp "$work/pose.pos" "$work/runs/$1/"
  chown -R "$user:" "$work/runs/$1"
  echo "$work/runs/$1"
}

# --- The user and the machines ------------------------------------------------
# useradd's own default shell, /bin/sh, first: the documentation warns about it.
useradd -m -d "$home" -s /bin/sh -p '*' "$user"
mkdir -p "$work/runs" "$home/.parallel" "$home/.ssh"
touch "$home/.parallel/will-cite"
chmod 700 "$home/.ssh"
chown -R "$user:" "$home"
runuser -u "$user" -- ssh-keygen -q -t ed25519 -N '' -f "$home/.ssh/id_ed25519"
cp "$home/.ssh/id_ed25519.pub" "$home/.ssh/authorized_keys"
chown -R "$user:" "$home"

ip netns add "$head_ns"
ip -n "$head_ns" link set lo up
ip -n "$head_ns" link add farm0 type bridge
ip -n "$head_ns" addr add "$net.1/24" dev farm0
ip -n "$head_ns" link set farm0 up
if [ ! -d /run/sshd ]; then  # sshd's privilege separation folder
  mkdir -m 755 /run/sshd
  made_privsep_dir=1
fi
mkdir "$work/no-textures"
for host in "${host_names[@]}"; do
  ns=${host_ns[$host]} dir=$work/$host
  mkdir "$dir"
  ip netns add "$ns"
  ip -n "$head_ns" link add "to-$host" type veth peer name eth0 netns "$ns"
  ip -n "$head_ns" link set "to-$host" master farm0 up
  ip -n "$ns" addr add "${host_ip[$host]}/24" dev eth0
  ip -n "$ns" link set eth0 up
  ip -n "$ns" link set lo up
  ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
  cat >"$dir/sshd_config" <<EOF
ListenAddress ${host_ip[$host]}
HostKey $dir/host_key
PidFile $dir/sshd.pid
UsePAM no
AllowUsers $user
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin no
X11Forwarding no
PrintMotd no
EOF
  if [ "$host" = broken ]; then
    # The same install, but this machine sees no textures in its data folder.
    nsenter --net="/run/netns/$ns" unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' _ \
      "$work/no-textures" "$prefix/share/vandrel-modeler" \
      /usr/sbin/sshd -D -f "$dir/sshd_config" -E "$dir/sshd.log" &
  else
    nsenter --net="/run/netns/$ns" /usr/sbin/sshd -D -f "$dir/sshd_config" -E "$dir/sshd.log" &
  fi
  daemons+=($!)
done
for host in "${host_names[@]}"; do
  wait_for 10 in_ns "$head_ns" ssh-keyscan -T 1 -t ed25519 "${host_ip[$host]}" ||
    give_up "sshd on $host does not answer: $(cat "$work/$host/sshd.log" 2>/dev/null)"
  in_ns "$head_ns" ssh-keyscan -T 2 -t ed25519 "${host_ip[$host]}" 2>/dev/null >>"$home/.ssh/known_hosts"
done

# --- A one-machine Slurm, started now so that it is ready when the recipes are done
slurm=$work/slurm
mkdir -p "$slurm/state" "$slurm/spool" "$slurm/munge-key" "$slurm/munge-socket"
chmod 700 "$slurm/munge-key"
mungekey -c -k "$slurm/munge-key/munge.key"
cpus=$(nproc)
[ "$cpus" -gt 8 ] && cpus=8
[ "$cpus" -lt 2 ] && cpus=2
export SLURM_CONF=$slurm/slurm.conf
cat >"$SLURM_CONF" <<EOF
ClusterName=modelerfarm
SlurmctldHost=localhost
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$slurm/munge-socket/munge.socket
SlurmUser=root
StateSaveLocation=$slurm/state
SlurmdSpoolDir=$slurm/spool
SlurmctldPidFile=$slurm/slurmctld.pid
SlurmdPidFile=$slurm/slurmd.pid
SlurmctldLogFile=$slurm/slurmctld.log
SlurmdLogFile=$slurm/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
MailProg=/bin/true
ReturnToService=2
SlurmdParameters=config_overrides
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=farm Nodes=localhost Default=YES MaxTime=10 State=UP
EOF
nsenter --net="/run/netns/$head_ns" munged -F --socket="$slurm/munge-socket/munge.socket" \
  --key-file="$slurm/munge-key/munge.key" --pid-file="$slurm/munge-socket/munged.pid" \
  --log-file="$slurm/munge-key/munged.log" --seed-file="$slurm/munge-key/munged.seed" >"$slurm/munged.out" 2>&1 &
daemons+=($!)
wait_for 10 test -S "$slurm/munge-socket/munge.socket" || give_up "munged did not start"
nsenter --net="/run/netns/$head_ns" slurmctld -D >"$slurm/slurmctld.out" 2>&1 &
daemons+=($!)
wait_for 20 in_ns "$head_ns" scontrol ping || give_up "slurmctld did not start: $(tail -n5 "$slurm/slurmctld.out")"
nsenter --net="/run/netns/$head_ns" slurmd -D -N localhost >"$slurm/slurmd.out" 2>&1 &
daemons+=($!)
node_idle() { [ "$(in_ns "$head_ns" sinfo -h -N -o %T 2>/dev/null)" = idle ]; }

# The user's ssh names the hosts; $1 is the machine that answers as beta.
name_hosts() {
  cat >"$home/.ssh/config" <<EOF
Host alpha
  HostName ${host_ip[alpha]}
Host beta
  HostName ${host_ip[$1]}
Host *
  BatchMode yes
  ConnectTimeout 5
EOF
  chown -R "$user:" "$home/.ssh"
}
name_hosts beta

# --- The PATH of an ssh command, as the documentation says ---------------------
remote_version() { as_user timeout 20 ssh alpha "$@" </dev/null >/dev/null 2>&1; }
remote_version true || give_up "ssh alpha true does not work"
remote_version modeler-render --version && fail "modeler-render on the PATH of /bin/sh over ssh with no set-up"
remote_version "$prefix/bin/modeler-render" --version || fail "the full path over ssh does not run modeler-render"
usermod -s /bin/bash "$user"
path_line="PATH=$prefix/bin:\$PATH"
echo "$path_line" >>"$home/.bashrc"
remote_version modeler-render --version &&
  fail "a PATH line at the end of Debian's ~/.bashrc reached a non-interactive ssh command"
sed -i '$d' "$home/.bashrc"
sed -i "1i $path_line" "$home/.bashrc"
remote_version modeler-render --version || fail "a PATH line above the guard of ~/.bashrc does not reach ssh"

# --- The recipes over ssh and on one machine ------------------------------------
# Runs recipe file $2 in folder $1 as the user, with the documentation's shared
# folder replaced by that folder; status, output and errors go to $1/.status,
# $1/.out and $1/.err. Extra sed expressions ($3...) change the recipe.
run_recipe() {
  local folder=$1 recipe=$2; shift 2
  sed -e "s|/shared/lamp|$folder|g" "$@" "$recipe" >"$folder/.recipe.sh"
  chown "$user:" "$folder/.recipe.sh"
  local status=0
  as_user timeout 90 bash -c 'cd "$1" && exec bash .recipe.sh' _ "$folder" \
    </dev/null >"$folder/.out" 2>"$folder/.err" || status=$?
  echo "$status" >"$folder/.status"
}
# Says what went wrong with a run that should have given frames $2.
check_run() {
  local folder=$1 ref=$2 what=$3 mismatch
  if [ "$(cat "$folder/.status")" -ne 0 ]; then
    fail "$what: exit status $(cat "$folder/.status"): $(head -c 600 "$folder/.err")"
  elif ! mismatch=$(same_frames "$folder" "$ref"); then
    fail "$what: $mismatch"
  fi
}

for i in "${!local_recipes[@]}"; do
  folder=$(run_folder "local-$i")
  run_recipe "$folder" "${local_recipes[$i]}"
  check_run "$folder" "$work/ref-120" "$(head -n1 "${local_recipes[$i]}")"
done
shared_recipe=${ssh_recipes[0]} tar_recipe=${ssh_recipes[1]}
folder=$(run_folder ssh-shared)
run_recipe "$folder" "$shared_recipe"
check_run "$folder" "$work/ref-120" "parallel over ssh into a shared folder"
folder=$(run_folder ssh-tar)
run_recipe "$folder" "$tar_recipe"
check_run "$folder" "$work/ref-120" "parallel over ssh with a tar stream"
for host in alpha beta; do
  grep -q "Accepted publickey for $user" "$work/$host/sshd.log" || fail "no job ran on $host"
done

# Eight parts of six frames: two parts are empty, which is no failure.
folder=$(run_folder ssh-tar-empty-parts)
run_recipe "$folder" "$tar_recipe" -e 's/--frames 120 /--frames 6 /'
check_run "$folder" "$work/ref-6" "the tar stream with parts that have no frames"
if grep -q 'Cannot stat\|tar:' "$folder/.err"; then
  fail "the tar stream with empty parts complains: $(head -c 600 "$folder/.err")"
fi

# A host without textures: with --strict its jobs fail, and so must the command.
name_hosts broken
for kind in shared tar; do
  recipe=${ssh_recipes[0]} what="parallel over ssh into a shared folder"
  [ "$kind" = tar ] && recipe=$tar_recipe what="parallel over ssh with a tar stream"
  folder=$(run_folder "broken-host-$kind")
  run_recipe "$folder" "$recipe"
  if [ "$(cat "$folder/.status")" -eq 0 ]; then
    fail "$what, one host without textures: exit status 0 with $(ls "$folder" | grep -c '^turn-') of 120 frames"
  elif ! grep -q -- '--strict: the texture' "$folder/.err"; then
    fail "$what, one host without textures: the user is not told why: $(head -c 600 "$folder/.err")"
  fi
done
grep -q "Accepted publickey for $user" "$work/broken/sshd.log" || fail "no job ran on the host without textures"
name_hosts beta

# --- The Slurm job script on the one-machine Slurm ------------------------------
wait_for 30 node_idle ||
  give_up "the Slurm node is not ready: $(tail -n5 "$slurm/slurmctld.log" "$slurm/slurmd.log" 2>&1)"

# The script as written, and with arrays that start elsewhere or step; all at once.
arrays=("" 1-4 1-7:2 1,2,5,6)
job_ids=()
for i in "${!arrays[@]}"; do
  folder=$(run_folder "slurm-$i")
  cp "$slurm_script" "$folder/turn.sbatch"
  chown "$user:" "$folder/turn.sbatch"
  id=$(as_user timeout 30 bash -c 'cd "$1" && shift && exec sbatch --parsable "$@" turn.sbatch' _ \
    "$folder" ${arrays[$i]:+--array=${arrays[$i]}} </dev/null) || give_up "sbatch refused turn.sbatch"
  job_ids+=("$id")
done
jobs_done() { [ -z "$(in_ns "$head_ns" squeue -h -o %i)" ]; }
wait_for 90 jobs_done || fail "the Slurm jobs did not end within 90 s: $(in_ns "$head_ns" squeue)"
# The state of each task of job $1, one a line.
task_states() { in_ns "$head_ns" scontrol -o show job "$1" | grep -o 'JobState=[A-Z_]*' | sort | uniq -c; }
for i in 0 1 2; do
  what="sbatch ${arrays[$i]:+--array=${arrays[$i]} }turn.sbatch"
  states=$(task_states "${job_ids[$i]}")
  if [ "$(echo "$states" | awk '{print $2}')" != JobState=COMPLETED ]; then
    fail "$what: the tasks ended $(echo $states): $(cat "$work/runs/slurm-$i"/turntable-*.log | head -c 600)"
  elif ! mismatch=$(same_frames "$work/runs/slurm-$i" "$work/ref-120"); then
    fail "$what: $mismatch"
  fi
done
folder=$work/runs/slurm-3
if ! task_states "${job_ids[3]}" | grep -q FAILED; then
  fail "sbatch --array=1,2,5,6 turn.sbatch: no task failed, with $(ls "$folder" | grep -c '^turn-') of 120 frames"
elif ! grep -q 'evenly spaced' "$folder"/turntable-*.log; then
  fail "sbatch --array=1,2,5,6 turn.sbatch: the logs do not say why it failed"
fi

if [ "$failures" -eq 0 ]; then
  echo "the farm recipes gave the frames of one run: xargs and parallel on one machine," \
       "parallel over ssh into two hosts (a shared folder, a tar stream) and a Slurm job array;" \
       "a host without textures made the command fail"
  exit 0
fi
echo "--- logs of sshd and Slurm" >&2
tail -n 20 "$work"/*/sshd.log "$slurm"/*.log >&2 2>/dev/null || true
exit 1
