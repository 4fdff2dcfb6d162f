# The machines of the render-farm test, sourced by farm_test.sh: a throwaway
# user, a head namespace where parallel and sbatch run, three hosts (network
# namespaces with an sshd each, on a bridge in a private /24 inside them), and a
# one-machine Slurm with its own munged. The EXIT trap stops every daemon by its
# PID and removes the namespaces, the user and the temporary folder.
#   start_machines PREFIX   - the program is installed under PREFIX; the host
#                             "broken" sees no textures in its data folder
#   name_hosts HOST         - the user's ssh takes HOST for beta (alpha is alpha)
#   as_user COMMAND...      - runs COMMAND as the user in the head namespace

tag=mfarm$$
net=10.213.57  # the /24 inside the test's namespaces
head_ns=$tag-head
host_names=(alpha beta broken)
declare -A host_ns=([alpha]=$tag-alpha [beta]=$tag-beta [broken]=$tag-broken)
declare -A host_ip=([alpha]=$net.2 [beta]=$net.3 [broken]=$net.4)
user=$tag
work=$(mktemp -d /tmp/modeler-farm.XXXXXX)
chmod 755 "$work"
home=$work/home slurm=$work/slurm
export SLURM_CONF=$slurm/slurm.conf
daemons=()

# The whole test ends well before CTest's time-out, so that this clean-up runs.
deadline=$((SECONDS + 150))
# A time limit for one step: $1 seconds, or what is left of the test's time.
limit() {
  local left=$((deadline - SECONDS))
  [ "$left" -ge 1 ] || left=1
  echo $(($1 < left ? $1 : left))
}

# Polls a command every 0.1 s for up to $1 seconds.
wait_for() {
  local tries=$(($(limit "$1") * 10)); shift
  for _ in $(seq 1 "$tries"); do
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
    SLURM_CONF="$SLURM_CONF" "$@"
}

# Stops what the test started, by PID, and removes what it made.
stop_machines() {
  set +e
  if [ -e "/run/netns/$head_ns" ] && [ -S "$slurm/munge-socket/munge.socket" ]; then
    in_ns "$head_ns" timeout 10 scancel --user="$user" 2>/dev/null
    wait_for 5 jobs_done
  fi
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${daemons[@]}"; do
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  if id "$user" >/dev/null 2>&1; then
    for pid in $(pgrep -u "$user"); do kill -9 "$pid" 2>/dev/null; done
    sleep 0.2
    userdel "$user" 2>/dev/null
  fi
  for ns in "$head_ns" "${host_ns[@]}"; do
    [ -e "/run/netns/$ns" ] && ip netns del "$ns"
  done
  rm -rf "$work"
}
trap stop_machines EXIT
trap 'exit 1' INT TERM HUP

jobs_done() { [ -z "$(in_ns "$head_ns" squeue -h -o %i)" ]; }
node_idle() { [ "$(in_ns "$head_ns" sinfo -h -N -o %T 2>/dev/null)" = idle ]; }

# The user, with useradd's own default shell, /bin/sh, which the documentation
# warns about; a key pair that every host accepts.
make_user() {
  useradd -m -d "$home" -s /bin/sh -p '*' "$user"
  mkdir -p "$home/.parallel" "$home/.ssh"
  touch "$home/.parallel/will-cite"
  chmod 700 "$home/.ssh"
  chown -R "$user:" "$home"
  runuser -u "$user" -- ssh-keygen -q -t ed25519 -N '' -f "$home/.ssh/id_ed25519"
  cp "$home/.ssh/id_ed25519.pub" "$home/.ssh/authorized_keys"
  chown -R "$user:" "$home"
}

# Host $1: a namespace on the head's bridge, with an sshd of its own.
start_host() {
  local host=$1 ns=${host_ns[$1]} dir=$work/$1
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
  # sshd in a mount namespace of its own, with a /run of its own holding its
  # privilege separation folder: other runs on this machine may remove theirs.
  local mounts='mount -t tmpfs -o mode=755 farm-run /run && mkdir -m 755 /run/sshd'
  local bind=(- -)
  if [ "$host" = broken ]; then
    # The same install, but this machine sees no textures in its data folder.
    mkdir "$work/no-textures"
    mounts+=' && mount --bind "$1" "$2"'
    bind=("$work/no-textures" "$prefix/share/vandrel-modeler")
  fi
  nsenter --net="/run/netns/$ns" unshare -m sh -c "$mounts"' && shift 2 && exec "$@"' _ "${bind[@]}" \
    /usr/sbin/sshd -D -f "$dir/sshd_config" -E "$dir/sshd.log" &
  daemons+=($!)
}

# munged, slurmctld and slurmd in the head namespace, on files of their own.
start_slurm() {
  mkdir -p "$slurm/state" "$slurm/spool" "$slurm/munge-key" "$slurm/munge-socket"
  chmod 700 "$slurm/munge-key"
  mungekey -c -k "$slurm/munge-key/munge.key"
  local cpus
  cpus=$(nproc)
  cpus=$((cpus > 8 ? 8 : cpus < 2 ? 2 : cpus))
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
    --log-file="$slurm/munge-key/munged.log" --seed-file="$slurm/munge-key/munged.seed" \
    >"$slurm/munged.out" 2>&1 &
  daemons+=($!)
  wait_for 10 test -S "$slurm/munge-socket/munge.socket" || give_up "munged did not start"
  nsenter --net="/run/netns/$head_ns" slurmctld -D >"$slurm/slurmctld.out" 2>&1 &
  daemons+=($!)
  wait_for 20 in_ns "$head_ns" scontrol ping ||
    give_up "slurmctld did not start: $(tail -n5 "$slurm/slurmctld.out")"
  nsenter --net="/run/netns/$head_ns" slurmd -D -N localhost >"$slurm/slurmd.out" 2>&1 &
  daemons+=($!)
}

start_machines() {
  prefix=$1
  make_user
  ip netns add "$head_ns"
  ip -n "$head_ns" link set lo up
  ip -n "$head_ns" link add farm0 type bridge
  ip -n "$head_ns" addr add "$net.1/24" dev farm0
  ip -n "$head_ns" link set farm0 up
  local host
  for host in "${host_names[@]}"; do start_host "$host"; done
  for host in "${host_names[@]}"; do
    wait_for 10 in_ns "$head_ns" ssh-keyscan -T 1 -t ed25519 "${host_ip[$host]}" ||
      give_up "sshd on $host does not answer: $(cat "$work/$host/sshd.log" 2>/dev/null)"
    in_ns "$head_ns" ssh-keyscan -T 2 -t ed25519 "${host_ip[$host]}" 2>/dev/null >>"$home/.ssh/known_hosts"
  done
  name_hosts beta
  # Slurm starts now, so that it is ready when the recipes over ssh are done.
  start_slurm
}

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

# The logs of the daemons, for a failed run.
show_machine_logs() {
  echo "--- logs of sshd and Slurm" >&2
  tail -n 20 "$work"/*/sshd.log "$slurm"/*.log >&2 2>/dev/null || true
}
