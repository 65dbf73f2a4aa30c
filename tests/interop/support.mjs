// A private home for the real program and the ways the official client reaches it.
import { spawn, execFile } from 'node:child_process';
import { mkdtemp, mkdir, writeFile, rm, access } from 'node:fs/promises';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { getDefaultEnvironment } from '@modelcontextprotocol/sdk/client/stdio.js';

export const executable = process.env.ORVANE_EXECUTABLE;
export const relay = process.env.ORVANE_RELAY;
// The same program with a stand-in user who allows every action and reports each question.
export const confirmingProgram = process.env.ORVANE_CONFIRMING_PROGRAM;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(what, check, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

const exists = (path) => access(path).then(() => true, () => false);

const portAnswers = (port) =>
  new Promise((resolve) => {
    const socket = connect({ host: '127.0.0.1', port }, () => {
      socket.destroy();
      resolve(true);
    });
    socket.on('error', () => resolve(false));
  });

export async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// A local port forward in front of `target`, as an SSH tunnel or a local proxy makes one: the
// client names the forward's port in its Host header, not the listener's.
export async function forwardPort(target) {
  const sockets = new Set();
  const server = createServer((incoming) => {
    const outgoing = connect({ host: '127.0.0.1', port: target });
    for (const socket of [incoming, outgoing]) {
      sockets.add(socket);
      socket.on('close', () => sockets.delete(socket));
      socket.on('error', () => socket.destroy());
    }
    incoming.pipe(outgoing).pipe(incoming);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: server.address().port,
    close: () => {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

// A home folder of its own, laid out as a user's: data and settings in their default places.
// The runtime folder is private too, so that the program never meets a copy the developer
// running the tests may have in their own session.
export async function makeHome() {
  const root = await mkdtemp(join(tmpdir(), 'orvane-interop-'));
  const home = join(root, 'home');
  const runtime = join(root, 'runtime');
  await mkdir(home, { recursive: true });
  await mkdir(runtime, { mode: 0o700 });
  const dataFolder = join(home, '.local/share/Brevant');
  const configFolder = join(home, '.config/Brevant');
  await mkdir(dataFolder, { recursive: true });
  await mkdir(configFolder, { recursive: true });
  return {
    root,
    home,
    runtime,
    dataFolder,
    socket: join(runtime, 'Brevant/mcp.sock'),
    project: (name) => join(root, 'projects', name),
    // What an agent client gives the relay: only its default variables, with our home.
    relayEnvironment: () => ({ ...getDefaultEnvironment(), HOME: home, XDG_RUNTIME_DIR: runtime }),
    // The program's own environment: the same, plus the session bus it claims its name on.
    programEnvironment: () => ({
      ...getDefaultEnvironment(),
      HOME: home,
      XDG_RUNTIME_DIR: runtime,
      DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS ?? '',
      QT_QPA_PLATFORM: 'offscreen',
    }),
    writePreferences: (preferences) =>
      writeFile(join(configFolder, 'preferences.json'), JSON.stringify(preferences)),
    writeApps: (apps) =>
      writeFile(join(dataFolder, 'apps.json'), JSON.stringify({ version: 1, apps })),
    remove: () => rm(root, { recursive: true, force: true }),
  };
}

// `orvane-deploy --headless` (or another build of the program) running in the home until stop();
// ready once its agent socket (and its HTTP listener, when a port is given) answers.
export async function startProgram(home, { httpPort, program = executable } = {}) {
  const child = spawn(program, ['--headless'], {
    env: home.programEnvironment(),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (chunk) => (errors += chunk));
  const ended = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  let hasEnded = false;
  ended.then(() => (hasEnded = true));
  await until('the agent socket', async () => {
    if (hasEnded) throw new Error(`the program ended early: ${errors}`);
    return exists(home.socket);
  });
  if (httpPort !== undefined) await until('the HTTP listener', () => portAnswers(httpPort));
  return {
    errors: () => errors,
    // The questions put to the stand-in user so far.
    confirmations: () =>
      errors
        .split('\n')
        .filter((line) => line.startsWith('confirmation: '))
        .map((line) => JSON.parse(line.slice('confirmation: '.length))),
    // Quits as the desktop would, and gives the exit.
    stop: async () => {
      if (!hasEnded) child.kill('SIGTERM');
      return ended;
    },
  };
}

// The bearer token, as the user reads it from the command line.
export async function httpToken(home) {
  const { stdout } = await promisify(execFile)(executable, ['--http-token'], {
    env: home.programEnvironment(),
  });
  return stdout.trim();
}

export { exists, until };
