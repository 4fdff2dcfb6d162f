// Runs the Khronos glTF Validator over each file named on the command line and
// prints one line per file with its counts, then every message. Exits 1 when any
// file has an error or a warning, 2 when a file cannot be read.
const validator = require('gltf-validator');
const fs = require('fs');

(async () => {
  let status = 0;
  for (const path of process.argv.slice(2)) {
    let bytes;
    try {
      bytes = new Uint8Array(fs.readFileSync(path));
    } catch (error) {
      console.log(`${path}: cannot be read: ${error.message}`);
      process.exit(2);
    }
    const report = await validator.validateBytes(bytes, {maxIssues: 200});
    const issues = report.issues;
    console.log(`${path}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ` +
                `${issues.numInfos} infos, ${issues.numHints} hints`);
    for (const message of issues.messages)
      console.log(`  ${message.severity} ${message.code} ${message.pointer || ''}: ${message.message}`);
    if (issues.numErrors > 0 || issues.numWarnings > 0)
      status = 1;
  }
  process.exit(status);
})();
